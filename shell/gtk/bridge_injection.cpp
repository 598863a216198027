#include "shell/gtk/bridge_injection.h"

#include "content/app_origin.h"
#include "shell/bridge/bridge_script.h"

namespace orbelwick {

namespace {

void add_script(WebKitUserContentManager* manager, std::string const& source, char const* world,
    char const* const* allow_list, char const* const* block_list)
{
    WebKitUserScript* script = world
        ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow_list, block_list)
        : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, block_list);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}

void add_bridge_scripts(WebKitUserContentManager* manager, BridgeScripts const& scripts)
{
    // WebKit's URL pattern: scheme, "://", an exact host, then a path that may hold "*".
    std::string const app_pages = linux_app_origin() + "/*";
    char const* const app_origin_only[] = { app_pages.c_str(), nullptr };

    // The posting half first: it listens before the page's half can hand it anything.
    add_script(manager, scripts.app_documents, bridge_script_world, app_origin_only, nullptr);
    add_script(manager, scripts.other_documents, bridge_script_world, nullptr, app_origin_only);
    add_script(manager, scripts.page, nullptr, app_origin_only, nullptr);
    add_script(manager, scripts.other_page, nullptr, nullptr, app_origin_only);
}

bool register_bridge_handler(WebKitUserContentManager* manager)
{
    return webkit_user_content_manager_register_script_message_handler_in_world(
        manager, bridge_handler_name, bridge_script_world);
}

void unregister_bridge_handler(WebKitUserContentManager* manager)
{
    webkit_user_content_manager_unregister_script_message_handler_in_world(
        manager, bridge_handler_name, bridge_script_world);
}

}
