; The Windows installer of Vorlent: the program folder as the Windows build
; lays it out, a Start menu entry, and an uninstaller listed among the
; installed programs that removes what the installer put there and leaves the
; user's settings in the registry. scripts/package-windows.sh makes it:
;
;   makensis -DVERSION=<project version> -DFILES=<files.nsh> -DSIZE_KB=<size of the folder>
;            -DOUTFILE=<installer> vorlent.nsi
;
; FILES holds the two macros InstallProgramFiles and RemoveProgramFiles, which
; name every file and folder of the program folder.

; 64-bit: the program is, and a 64-bit Wine runs no 32-bit installer.
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlent"
!include "${FILES}"

Name "Vorlent"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vorlent"
; Program Files and HKLM need an administrator.
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "Vorlent ${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    ; The Start menu entry is for every user, as is the program folder.
    SetShellVarContext all
    !insertmacro InstallProgramFiles
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The shortcut starts in the program folder.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Vorlent.lnk" "$INSTDIR\vorlent.exe" "" "$INSTDIR\vorlent.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vorlent"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vorlent.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vorlent developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there goes: files by name, folders only once
; empty, so whatever else the user keeps in the folder stays. The settings
; (HKCU\Software\VB and VBA Program Settings\Vorlent) stay too.
Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Vorlent.lnk"
    !insertmacro RemoveProgramFiles
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
