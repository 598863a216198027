# Build-time tools (asset-table generator, icon step) run on the build machine.
# A native build makes them; a cross build imports them from a native build's
# tools folder given as ORBELWICK_HOST_TOOLS_DIR.
#
# orbelwick_host_tool(<name>) gives the command to run for tool <name> in ORBELWICK_TOOL_<name>.
function(orbelwick_host_tool name)
    if(CMAKE_CROSSCOMPILING)
        if(NOT ORBELWICK_HOST_TOOLS_DIR)
            message(FATAL_ERROR "Cross builds need -DORBELWICK_HOST_TOOLS_DIR=<native build>/tools")
        endif()
        set(ORBELWICK_TOOL_${name} ${ORBELWICK_HOST_TOOLS_DIR}/${name} PARENT_SCOPE)
    else()
        set(ORBELWICK_TOOL_${name} $<TARGET_FILE:${name}> PARENT_SCOPE)
    endif()
endfunction()
