; The Ruxbeat installer: the portable folder put under Program Files, a Start-menu entry, .rx
; songs opened by Ruxbeat with their own icon, and an uninstaller that removes all of it (and,
; when asked, the settings). Built by scripts/windows/package.sh, which defines VERSION, SOURCE
; (the portable folder), FILES (the uninstaller's list of what it installed) and OUTFILE.
; A 64-bit installer for a 64-bit program (it also runs where only 64-bit Windows programs can).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

Name "Ruxbeat ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ruxbeat"
InstallDirRegKey HKLM "Software\Ruxbeat Setup" "InstallDir"
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ruxbeat"
!define MUI_ICON "${SOURCE}\ruxbeat.ico"
!define MUI_UNICON "${SOURCE}\ruxbeat.ico"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Ruxbeat"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Ruxbeat.lnk" "$INSTDIR\ruxbeat.exe" "" "$INSTDIR\ruxbeat.ico"

  ; .rx songs: opened by Ruxbeat, shown with its icon.
  WriteRegStr HKLM "Software\Classes\.rx" "" "Ruxbeat.Song"
  WriteRegStr HKLM "Software\Classes\Ruxbeat.Song" "" "Ruxbeat song"
  WriteRegStr HKLM "Software\Classes\Ruxbeat.Song\DefaultIcon" "" "$INSTDIR\ruxbeat.ico"
  WriteRegStr HKLM "Software\Classes\Ruxbeat.Song\shell\open\command" "" '"$INSTDIR\ruxbeat.exe" "%1"'

  WriteRegStr HKLM "Software\Ruxbeat Setup" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Ruxbeat"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ruxbeat.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Ruxbeat.lnk"
  ; Only the association that is still ours.
  ReadRegStr $0 HKLM "Software\Classes\.rx" ""
  StrCmp $0 "Ruxbeat.Song" 0 +2
  DeleteRegKey HKLM "Software\Classes\.rx"
  DeleteRegKey HKLM "Software\Classes\Ruxbeat.Song"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Ruxbeat Setup"
  ; The files installed, one by one, and the folders they made once empty (never RMDir /r: the
  ; folder may hold something the user put there).
  !include "${FILES}"
  ; The settings stay unless the user says otherwise (a silent uninstall keeps them).
  MessageBox MB_YESNO|MB_ICONQUESTION "Remove your Ruxbeat settings as well?" /SD IDNO IDNO keep
  DeleteRegKey HKCU "Software\Ruxbeat"
  keep:
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
