; The Windows setup program: installs Orbelwick.exe for the current user, without
; elevation, and makes sure the Microsoft Edge WebView2 Runtime it needs is there.
;
; Built with Debian's makensis (UTF-8 sources) by make-setup:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.0 -DPROGRAM=<Orbelwick.exe> -DICON=<icon.ico>
;            -DOUTFILE=<setup.exe> [-DSIGN=<authenticode-sign>] orbelwick.nsi
;
; Command line of the setup program:
;   /S                  silent: no pages; no desktop shortcut unless asked for
;   /DESKTOPSHORTCUT    also make a desktop shortcut (ticks the component)
;   /D=<folder>         install there (last on the line, unquoted)
; A later version installs over an earlier one in the same folder. Each run appends to
; <install folder>\install.log.

!macro REQUIRE NAME
    !ifndef ${NAME}
        !error "Define ${NAME} on the makensis command line"
    !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE PROGRAM
!insertmacro REQUIRE ICON
!insertmacro REQUIRE OUTFILE

; Signing: makensis has the uninstaller signed before it packs it, then the setup program
; once it is written, and stops when either fails. %1 is the file's path; the command gets
; nothing else (authenticode-sign reads the certificate from the environment).
!ifdef SIGN
    !uninstfinalize '"${SIGN}" "%1"' = 0
    !finalize '"${SIGN}" "%1"' = 0
!endif

Unicode true
Target amd64-unicode
; The file name is the release's (…-setup.exe); the manifest asks for no elevation, so
; Windows' installer detection does not apply.
!pragma warning disable 9000
; The version block carries exactly the program's own strings, which name no copyright.
!pragma warning disable 9100
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!define PRODUCT "Orbelwick"
!define IDENTIFIER "com.orbelwick.app"
; The company text of the executable's version block.
!define PUBLISHER "orbelwick"
!define EXE "Orbelwick.exe"
!define UNINSTALLER "uninstall.exe"
!define LOG "install.log"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; The window class the program registers for its windows (shell/win32/native_window.h).
!define WINDOW_CLASS "Morva Window"
; Microsoft's registration of the WebView2 Runtime (EdgeUpdate's Clients and ClientState
; keys, one per release channel), and the policies that name a fixed-version runtime.
!define EDGEUPDATE_KEY "SOFTWARE\Microsoft\EdgeUpdate"
!define WEBVIEW2_POLICIES_KEY "SOFTWARE\Policies\Microsoft\Edge\WebView2"
; The oldest runtime the program counts as installed.
!define WEBVIEW2_MINIMUM_VERSION "86.0.616.0"
; Microsoft's link to the Evergreen bootstrapper, for installers that fetch it themselves.
!define WEBVIEW2_BOOTSTRAPPER_URL "https://go.microsoft.com/fwlink/p/?LinkId=2124703"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; The setup program's own version block, with the strings of the program's.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "WinMessages.nsh"
!include "nsDialogs.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The language chosen at install time is the uninstaller's too.
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.DataPageCreate un.DataPageLeave
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Arabic"
!include "strings.nsh"

Var DeleteData
Var DeleteDataBox

; ---------------------------------------------------------------------------------------
; Shared by the setup program and the uninstaller.

; Appends one line to install.log in the install folder. The log is English whatever the
; language of the pages, so that whoever supports the user can read it.
!macro DEFINE_WRITE_LOG PREFIX
Function ${PREFIX}WriteLog
    Exch $0
    Push $1
    CreateDirectory "$INSTDIR"
    ClearErrors
    FileOpen $1 "$INSTDIR\${LOG}" a
    ${IfNot} ${Errors}
        FileSeek $1 0 END
        FileWrite $1 "$0$\r$\n"
        FileClose $1
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_WRITE_LOG ""
!insertmacro DEFINE_WRITE_LOG "un."

!macro LOG TEXT
    Push "${TEXT}"
    !ifdef __UNINSTALL__
        Call un.WriteLog
    !else
        Call WriteLog
    !endif
!macroend

; A running Orbelwick holds its executable: ask each of its windows to close (as the user
; would, so that it ends normally), then wait until the executable can be replaced. When it
; cannot, tell the user; a silent run gives up, leaving everything as it was.
!macro DEFINE_CLOSE_RUNNING_PROGRAM PREFIX
Function ${PREFIX}CloseRunningProgram
    Push $0
    Push $1
    retry:
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 <> 0
        DetailPrint "$(ClosingProgram)"
        !insertmacro LOG "Orbelwick is running: asking it to close."
        ; Every window that is still there after 5 s is asked again; 30 s in all.
        StrCpy $1 0
        ${Do}
            FindWindow $0 "${WINDOW_CLASS}"
            ${If} $0 = 0
            ${OrIf} $1 >= 120
                ${Break}
            ${EndIf}
            IntOp $0 $1 % 20
            ${If} $0 = 0
                FindWindow $0 "${WINDOW_CLASS}"
                SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
            ${EndIf}
            Sleep 250
            IntOp $1 $1 + 1
        ${Loop}
    ${EndIf}
    ; The process may still be ending after its last window has gone; 10 s more.
    StrCpy $1 0
    ${DoWhile} ${FileExists} "$INSTDIR\${EXE}"
        ClearErrors
        FileOpen $0 "$INSTDIR\${EXE}" a
        ${IfNot} ${Errors}
            FileClose $0
            ${Break}
        ${EndIf}
        ${If} $1 >= 40
            !insertmacro LOG "Orbelwick is still running; it must be closed first."
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY retry
            !insertmacro LOG "Stopped: Orbelwick was not closed."
            Abort "$(ProgramRunning)"
        ${EndIf}
        Sleep 250
        IntOp $1 $1 + 1
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING_PROGRAM ""
!insertmacro DEFINE_CLOSE_RUNNING_PROGRAM "un."

; ---------------------------------------------------------------------------------------
; The WebView2 Runtime.

; One release channel's runtime under ROOT: when none was found yet ($0 empty) and the
; channel's "pv" is at least the minimum and its version folder is recorded ("EBWebView"
; under ClientState), $0 becomes that version.
!macro WEBVIEW2_CHANNEL ROOT GUID
    ${If} $0 == ""
        ReadRegStr $1 ${ROOT} "${EDGEUPDATE_KEY}\Clients\${GUID}" "pv"
        ReadRegStr $2 ${ROOT} "${EDGEUPDATE_KEY}\ClientState\${GUID}" "EBWebView"
        ${If} $1 != ""
        ${AndIf} $2 != ""
            ${VersionCompare} $1 "${WEBVIEW2_MINIMUM_VERSION}" $3
            ${If} $3 != 2
                StrCpy $0 $1
            ${EndIf}
        ${EndIf}
    ${EndIf}
!macroend

; A fixed-version runtime folder named by policy under ROOT: the value named after the
; program's file, else "*".
!macro WEBVIEW2_FOLDER_POLICY ROOT
    ${If} $0 == ""
        ReadRegStr $1 ${ROOT} "${WEBVIEW2_POLICIES_KEY}\BrowserExecutableFolder" "${EXE}"
        ${If} $1 == ""
            ReadRegStr $1 ${ROOT} "${WEBVIEW2_POLICIES_KEY}\BrowserExecutableFolder" "*"
        ${EndIf}
        ${If} $1 != ""
            StrCpy $0 "fixed-version runtime in $1"
        ${EndIf}
    ${EndIf}
!macroend

; Pushes what runtime the program will find, or "" when it finds none. Looks where the
; program looks: a fixed-version folder named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER or by
; policy (machine, then user); else an installed runtime of any release channel (stable,
; beta, dev, canary), machine-wide then per user, in the registry's 32-bit view, whose
; version is at least the minimum and whose folder is recorded.
Function WebView2Version
    Push $3
    Push $2
    Push $1
    Push $0
    StrCpy $0 ""
    ReadEnvStr $1 WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
    ${If} $1 != ""
        StrCpy $0 "fixed-version runtime in $1"
    ${EndIf}
    SetRegView 32
    !insertmacro WEBVIEW2_FOLDER_POLICY HKLM
    !insertmacro WEBVIEW2_FOLDER_POLICY HKCU
    !insertmacro WEBVIEW2_CHANNEL HKLM "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
    !insertmacro WEBVIEW2_CHANNEL HKCU "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
    !insertmacro WEBVIEW2_CHANNEL HKLM "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
    !insertmacro WEBVIEW2_CHANNEL HKCU "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
    !insertmacro WEBVIEW2_CHANNEL HKLM "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"
    !insertmacro WEBVIEW2_CHANNEL HKCU "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"
    !insertmacro WEBVIEW2_CHANNEL HKLM "{65C35B14-6C1D-4122-AC46-7148CC9D6497}"
    !insertmacro WEBVIEW2_CHANNEL HKCU "{65C35B14-6C1D-4122-AC46-7148CC9D6497}"
    SetRegView default
    ; The result in place of the saved $0, under which the saved registers are restored.
    Exch $0
    Exch
    Pop $1
    Exch
    Pop $2
    Exch
    Pop $3
FunctionEnd

; Fetches the bootstrapper into $0 with BITS, bounded in time: a job that makes no
; progress for a minute fails, and the whole download may take ten minutes.
Function DownloadWithBits
    Push $1
    Push $2
    Push $3
    nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /create /download "${PRODUCT} WebView2 Runtime"'
    Pop $1
    Pop $2
    ${If} $1 != 0
        !insertmacro LOG "BITS could not create a download job ($1): $2"
        Goto done
    ${EndIf}
    nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /addfile $2 "${WEBVIEW2_BOOTSTRAPPER_URL}" "$0"'
    Pop $1
    Pop $3
    nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /setnoprogresstimeout $2 60'
    Pop $1
    Pop $3
    nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /resume $2'
    Pop $1
    Pop $3
    StrCpy $1 0
    ${Do}
        nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /getstate $2'
        Pop $3
        Pop $3
        ${If} $3 == "TRANSFERRED"
            nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /complete $2'
            Pop $3
            Pop $3
            !insertmacro LOG "BITS downloaded the bootstrapper."
            Goto done
        ${ElseIf} $3 == "ERROR"
        ${OrIf} $1 >= 600
            !insertmacro LOG "BITS could not download the bootstrapper (state $3)."
            nsExec::ExecToStack '"$SYSDIR\bitsadmin.exe" /rawreturn /cancel $2'
            Pop $3
            Pop $3
            Goto done
        ${EndIf}
        Sleep 1000
        IntOp $1 $1 + 1
    ${Loop}
    done:
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; When no runtime is registered, fetches Microsoft's Evergreen bootstrapper with what
; Windows provides (curl.exe since Windows 10 1803, BITS before) and runs it silently; it
; installs the runtime for this user when not elevated. When that fails the program is
; installed all the same, and the user is told where to get the runtime.
Function EnsureWebView2Runtime
    Call WebView2Version
    Pop $0
    ${If} $0 != ""
        !insertmacro LOG "Microsoft Edge WebView2 Runtime $0 is installed."
        Return
    ${EndIf}
    !insertmacro LOG "No Microsoft Edge WebView2 Runtime is registered: fetching the Evergreen bootstrapper from ${WEBVIEW2_BOOTSTRAPPER_URL}"
    DetailPrint "$(RuntimeDownloading)"
    InitPluginsDir
    StrCpy $0 "$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe"
    ${If} ${FileExists} "$SYSDIR\curl.exe"
        nsExec::ExecToStack '"$SYSDIR\curl.exe" --fail --silent --show-error --location --max-time 600 --output "$0" "${WEBVIEW2_BOOTSTRAPPER_URL}"'
        Pop $1
        Pop $2
        !insertmacro LOG "curl.exe ended with $1 $2"
    ${ElseIf} ${FileExists} "$SYSDIR\bitsadmin.exe"
        Call DownloadWithBits
    ${Else}
        !insertmacro LOG "Neither curl.exe nor bitsadmin.exe is in $SYSDIR: nothing to download with."
    ${EndIf}
    ${If} ${FileExists} "$0"
        DetailPrint "$(RuntimeInstalling)"
        !insertmacro LOG "Running the bootstrapper: /silent /install"
        ClearErrors
        ExecWait '"$0" /silent /install' $1
        ${If} ${Errors}
            !insertmacro LOG "The bootstrapper could not be started."
        ${Else}
            !insertmacro LOG "The bootstrapper ended with $1."
        ${EndIf}
        Delete "$0"
        Call WebView2Version
        Pop $1
        ${If} $1 != ""
            !insertmacro LOG "Microsoft Edge WebView2 Runtime $1 is installed."
            Return
        ${EndIf}
    ${EndIf}
    !insertmacro LOG "Failed to install the Microsoft Edge WebView2 Runtime with the bootstrapper. Orbelwick is installed but needs the runtime: download it from ${WEBVIEW2_BOOTSTRAPPER_URL}"
    DetailPrint "$(RuntimeFailed)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(RuntimeFailed)" /SD IDOK
FunctionEnd

; ---------------------------------------------------------------------------------------
; Installing.

Section "!${PRODUCT}" SectionProgram
    SectionIn RO
    SetShellVarContext current
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    !insertmacro LOG "${PRODUCT} ${VERSION} setup, $2-$1-$0 $4:$5:$6, into $INSTDIR"
    Call CloseRunningProgram

    SetOutPath "$INSTDIR"
    SetOverwrite on
    File "/oname=${EXE}" "${PROGRAM}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
    !insertmacro LOG "Installed $INSTDIR\${EXE} and the Start menu shortcut."
SectionEnd

Section /o "$(DesktopShortcut)" SectionDesktop
    SetShellVarContext current
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
    !insertmacro LOG "Made the desktop shortcut."
SectionEnd

Section "-Apps and features"
    SetShellVarContext current
    ; An upgrade whose user unticks the desktop shortcut takes the old one away.
    ${IfNot} ${SectionIsSelected} ${SectionDesktop}
        Delete "$DESKTOP\${PRODUCT}.lnk"
    ${EndIf}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; The uninstaller speaks the language setup spoke, silent setups included.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Installer Language" $LANGUAGE
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    !insertmacro LOG "Registered ${PRODUCT} ${VERSION} in Apps & features."
SectionEnd

Section "-WebView2 Runtime"
    Call EnsureWebView2Runtime
    !insertmacro LOG "Setup finished."
SectionEnd

Function .onInit
    ${IfNot} ${Silent}
        !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
    ; The desktop shortcut: when asked for on the command line, or kept from the install
    ; being upgraded.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DESKTOPSHORTCUT" $1
    ${IfNot} ${Errors}
    ${OrIf} ${FileExists} "$DESKTOP\${PRODUCT}.lnk"
        SectionSetFlags ${SectionDesktop} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------
; Uninstalling. The user's data folder stays unless the user asks for it to go.

Function un.onInit
    !insertmacro MUI_UNGETLANGUAGE
    StrCpy $DeleteData ${BST_UNCHECKED}
FunctionEnd

Function un.DataPageCreate
    !insertmacro MUI_HEADER_TEXT "$(DataPageTitle)" "$(DataPageSubtitle)"
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    ${NSD_CreateLabel} 0 0 100% 48u "$(DataPageText)"
    Pop $0
    ${NSD_CreateCheckbox} 0 56u 100% 12u "$(DeleteDataOption)"
    Pop $DeleteDataBox
    ${NSD_SetState} $DeleteDataBox $DeleteData
    nsDialogs::Show
FunctionEnd

Function un.DataPageLeave
    ${NSD_GetState} $DeleteDataBox $DeleteData
FunctionEnd

Section "Uninstall"
    SetShellVarContext current
    Call un.CloseRunningProgram
    Delete "$INSTDIR\${EXE}"
    Delete "$INSTDIR\${LOG}"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Only what setup put there: a folder the user chose may hold other files.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} $DeleteData == ${BST_CHECKED}
        RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
    ${EndIf}
SectionEnd
