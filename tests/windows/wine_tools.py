"""Small helpers of the Wine checks: Windows names of Unix paths, the Wine user's folders, and
Wine programs run to their end with their output read back."""

import os
import subprocess
import tempfile

STEP_TIMEOUT = 60.0


def windows_path(path):
    """Wine's Z: drive is the Unix root: the Windows name of a Unix path, without asking Wine."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_wine(arguments, cwd=None, env=None):
    """Runs `wine ARGUMENTS...` to its end: (exit status, standard output, standard error), line
    ends as on Unix. The output goes through files, not pipes: the first Wine program of a
    session starts Wine's own services, which inherit its handles and would hold a pipe open
    long after the program ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(["wine"] + list(arguments), cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=err, timeout=STEP_TIMEOUT).returncode
        out.seek(0)
        err.seek(0)
        return (code, out.read().decode("utf-8", "replace").replace("\r\n", "\n"),
                err.read().decode("utf-8", "replace").replace("\r\n", "\n"))


def wine_folder(variable):
    """The Unix path of a folder that a Windows variable names (%TEMP%, %LOCALAPPDATA%)."""
    shown = run_wine(["cmd", "/c", "echo", "%" + variable + "%"])[1].strip()
    return subprocess.run(["winepath", "-u", shown], capture_output=True, text=True, check=True,
                          timeout=STEP_TIMEOUT).stdout.strip()
