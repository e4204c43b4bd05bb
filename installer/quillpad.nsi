; The per-user installer of Tacklo Quillpad, built by scripts/package-windows.sh:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder> -DFILES=<files.nsh> -DOUTFILE=<exe> [-DICON=<ico>] quillpad.nsi
; STAGE holds the program and its DLLs; FILES (written by the script) names
; them, so the uninstaller removes exactly what was installed and never a
; folder's other contents. No administrator rights: everything goes under the
; user's own folders and registry hive. The notes (RoamingAppData\com.vexmora.quillpad)
; belong to the user and stay when the program is removed.
; A 64-bit installer for the 64-bit program: no WOW64 folder or registry
; redirection to mind, and it runs where the program runs.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP_NAME "Tacklo Quillpad"
!define APP_ID "com.vexmora.quillpad"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillpad"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${APP_NAME} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Vexmora"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${FILES}"

; Files of a running program cannot be replaced or removed: until the user
; has quit it (or cancels, which ends the run with error level 2), nothing is
; touched. Windows refuses to open a running program's file for writing.
!macro QUILLPAD_WAIT_UNTIL_QUIT retry
  ${retry}:
  ${If} ${FileExists} "$INSTDIR\quillpad.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\quillpad.exe" a
    ${If} ${Errors}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP_NAME} 正在运行。请先在托盘菜单中选择“退出”，然后点“重试”。" /SD IDCANCEL IDRETRY ${retry}
      SetErrorLevel 2
      Quit
    ${EndIf}
    FileClose $0
  ${EndIf}
!macroend
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillpad.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 ${APP_NAME}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "install"
  SetShellVarContext current
  !insertmacro QUILLPAD_WAIT_UNTIL_QUIT retry_install
  SetOutPath "$INSTDIR"
  !insertmacro QUILLPAD_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\quillpad.exe" "" "$INSTDIR\quillpad.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vexmora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillpad.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  !ifdef QUILLPAD_NEEDS_VCRUNTIME
    ; libsodium.dll is built with Microsoft's C++ tools and needs their
    ; runtime, which Windows itself does not always carry.
    IfFileExists "$SYSDIR\vcruntime140.dll" +2 0
      MessageBox MB_OK|MB_ICONEXCLAMATION "${APP_NAME} 还需要微软的 Visual C++ 运行库（x64），这台电脑上没有找到它。$\r$\n$\r$\n请从微软官网下载并安装：$\r$\nhttps://aka.ms/vs/17/release/vc_redist.x64.exe" /SD IDOK
  !endif
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro QUILLPAD_WAIT_UNTIL_QUIT retry_uninstall
  ; Start at logon goes with the program, but only the entry that names this
  ; copy: a portable copy registered under the same name keeps its own.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${APP_ID}"
  StrCmp $0 '"$INSTDIR\quillpad.exe"' 0 +2
    DeleteRegValue HKCU "${RUN_KEY}" "${APP_ID}"
  !insertmacro QUILLPAD_UNINSTALL_FILES
  ; The web view's profile, which WebView2 keeps beside the program when no
  ; other folder is named.
  RMDir /r "$INSTDIR\quillpad.exe.WebView2"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
