; The Windows installer: Orvandel for the current user only (no administrator rights),
; Start-menu entries for the game and the editor, and an uninstaller that removes exactly what
; the installer put there (the player's own levels and the editor's kept changes stay).
;
;   makensis -DVERSION=1.0.0 -DSTAGE=DIR -DFILE_LIST=FILE -DOUTFILE=orvandel-setup.exe orvandel.nsi
;
; STAGE is the zip's Orvandel folder; FILE_LIST is an include with a Delete line for each of
; its files and an RMDir line for each of its folders, deepest first (scripts/build-windows.sh
; writes both). Silent: orvandel-setup.exe /S [/D=FOLDER], uninstall.exe /S.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "WinVer.nsh"

!define APP "Orvandel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define SHORTCUT "$SMPROGRAMS\${APP}.lnk"
!define EDITOR_SHORTCUT "$SMPROGRAMS\${APP} editor.lnk"

Name "${APP}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${APP}"
BrandingText "${APP} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_OK|MB_ICONSTOP "${APP} needs Windows 10 or later." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The game reads Data from the folder it starts in: the shortcut starts it in $INSTDIR,
  ; the output path at this point.
  SetOutPath "$INSTDIR"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\orvandel.exe" "" "$INSTDIR\orvandel.exe" 0
  ; The editor's files are looked up from the folder it starts in: the player's Documents
  ; (level1.txt there, when no file is given), never the install; --data finds the game's.
  SetOutPath "$DOCUMENTS"
  CreateShortcut "${EDITOR_SHORTCUT}" "$INSTDIR\orvandel-editor.exe" '--data "$INSTDIR"' "$INSTDIR\orvandel-editor.exe" 0
  SetOutPath "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvandel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The installed files one by one, then their folders if they are empty: a file the player put
; there (a level of their own) stays, and its folder with it.
Section "Uninstall"
  SetShellVarContext current
  Delete "${SHORTCUT}"
  Delete "${EDITOR_SHORTCUT}"
  !include "${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; the folder and the key that hold such entries, when the install made them and nothing else uses them
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
