#!/usr/bin/env python3
"""Lists the places where logic reaches one of the program-wide objects.

The logic libraries (kw_<folder>, as each folder's CMakeLists.txt lists its files) take
what they use as arguments; only the windows and the start-up reach the program's own
database, settings and folders through db(), app(), companySettings(), fiscalSettings()
and the price precision, and hand them down. The files that hold those objects, and the
load that fills the program's company settings, are left out. Prints each call as
"file:line: name" and exits with 1 when there is any.
Usage: scripts/logic-globals.py
"""
import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
SOURCES = re.compile(r"target_sources\((\w+)\s+PRIVATE(.*?)\)", re.S)
GLOBALS = ("db", "app", "companySettings", "fiscalSettings", "SetPricePrecision")
CALL = re.compile(r"(?<![\w.>:])(?:kw::)?(" + "|".join(GLOBALS) + r")\s*\(")
# Where the program-wide objects live and are filled.
HOLDERS = {
    "core/app_context.h",
    "db/database.h",
    "company/company_settings.h", "company/company_settings.cpp",
    "company/program_company_settings.cpp",
    "fiscal/fiscal_settings.h", "fiscal/fiscal_settings.cpp",
    "core/values.h", "core/values.cpp",
}


def logic_files():
    for cmake in sorted(SRC.glob("*/CMakeLists.txt")):
        for target, files in SOURCES.findall(cmake.read_text(encoding="utf-8")):
            if target == "kwitolan_widgets":
                continue
            for name in files.split():
                path = cmake.parent / name
                if path.suffix in (".cpp", ".h") and path.exists():
                    yield path


def main():
    found = 0
    for path in logic_files():
        relative = path.relative_to(SRC).as_posix()
        if relative in HOLDERS:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            code = line.split("//")[0]
            for match in CALL.finditer(code):
                print(f"src/{relative}:{number}: {match.group(1)}()")
                found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
