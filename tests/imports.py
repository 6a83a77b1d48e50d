#!/usr/bin/env python3
"""Fails a program that imports a function or datum that is not on the list
below: what printing and the closing read use, and what the C and C++
runtime's start-up needs. A call that no run makes (behind an environment
variable or a locale that no run sets) is caught here too, by its import.
What is not an import is not caught: a function that the program finds at
run time through the loader's structures (its link map, _DYNAMIC) or calls
through the vDSO, and a system call made by code that the program writes at
run time. no-files sees such a call only where a run makes it. A program
may name no RUNPATH or RPATH, so that its C runtime is the system's.

  imports.py OBJDUMP PROGRAM

An ELF program's imports are its dynamic symbols that are undefined, or that
it holds for a library (a copy of a library's datum, which carries that
library's version). A Windows program's imports are its PE import table,
each a DLL and a function. An ELF program's relocations and the libraries
that it names must also be on the lists below the imports. The program's own
code makes no system call: each goes through an import. Prints
"ok [imports NAME]", or one
"FAIL [imports NAME] import: SYMBOL" line for each import off the list (or
"relocation: KIND (ROW)", "library: NAME", "system-call: instruction LINE" or
"system-call: HEX (bytes at ...)").
"""
import os
import re
import subprocess
import sys

# (formats, names, why): each row a kind of function that touches no file
# and loads no code. The "elf" names are the same for every processor's
# build; "elf-arm" (32-bit ARM) and "elf-aarch64" add a processor's own. A
# name that one build lacks is no fault. Whatever opens, maps or names a
# file, or loads code, is on no row.
ALLOWED = (
    ("elf", "fwrite fflush ferror setvbuf", "each print: handed to standard output whole, then flushed"),
    ("elf", "vsnprintf", "each print, formatted in memory first"),
    ("elf", "puts", "a print of a fixed text, as the compiler makes it of one"),
    ("elf", "getc", "the closing read, as the compiler makes getchar"),
    ("elf", "fprintf strerror __errno_location _Exit", "the diagnostic of a failed write, and the end after it"),
    ("elf", "__vsnprintf_chk __fprintf_chk", "the same, with sizes checked, as _FORTIFY_SOURCE makes them (.deb)"),
    ("elf", "__stack_chk_fail", "the stack protector's end of a program whose stack was overwritten (.deb)"),
    ("elf", "stdin stdout stderr", "the standard streams"),
    ("elf", "__libc_start_main", "the C library's start-up, which calls main"),
    ("elf", "__cxa_finalize", "the C runtime's end, for a program built position-independent"),
    ("elf", "__gmon_start__ _ITM_registerTMCloneTable _ITM_deregisterTMCloneTable",
     "the C runtime's start-up files' hooks, weak, for profiling and transactional memory"),
    ("elf", "_IO_stdin_used", "the C runtime's start-up files' mark of the stdio interface used"),
    ("elf", "abort", "the start-up files' end, should __libc_start_main return"),
    ("elf", "memset memcpy memmove memcmp memchr strlen strcmp strncmp strchr strrchr "
     "__memcpy_chk __memset_chk __memmove_chk",
     "memory and string functions, which a compiler calls to fill, copy or compare a buffer (GCC fills an "
     "array that starts at zero by memset)"),
    ("elf-arm", "__aeabi_memcpy __aeabi_memcpy4 __aeabi_memcpy8 __aeabi_memmove __aeabi_memmove4 "
     "__aeabi_memmove8 __aeabi_memset __aeabi_memset4 __aeabi_memset8 __aeabi_memclr __aeabi_memclr4 "
     "__aeabi_memclr8", "the same, by 32-bit ARM's own names"),
    ("elf-arm", "__aeabi_unwind_cpp_pr0 __aeabi_unwind_cpp_pr1 __aeabi_unwind_cpp_pr2",
     "the unwinder's personality routines, which a 32-bit ARM object names for its unwinding tables"),
    ("elf-arm", "__aeabi_idiv __aeabi_idivmod __aeabi_uidiv __aeabi_uidivmod",
     "32-bit ARM's division, which the processor may lack"),
    ("pe", "msvcrt.dll:fwrite msvcrt.dll:fflush msvcrt.dll:ferror msvcrt.dll:setvbuf msvcrt.dll:puts",
     "each print: handed to standard output whole, then flushed"),
    ("pe", "msvcrt.dll:getchar msvcrt.dll:_fileno msvcrt.dll:_isatty msvcrt.dll:_setmode",
     "the closing read, binary where standard input is no console"),
    ("pe", "msvcrt.dll:strerror msvcrt.dll:_errno msvcrt.dll:_exit",
     "the diagnostic of a failed write, and the end after it"),
    ("pe", "msvcrt.dll:fprintf msvcrt.dll:vfprintf msvcrt.dll:fputc msvcrt.dll:_iob",
     "mingw-w64's printf and its start-up's messages, on the standard streams"),
    ("pe", "msvcrt.dll:localeconv msvcrt.dll:setlocale "
     "msvcrt.dll:__mb_cur_max KERNEL32.dll:IsDBCSLeadByteEx KERNEL32.dll:MultiByteToWideChar "
     "KERNEL32.dll:WideCharToMultiByte",
     "mingw-w64's printf: the decimal point and the code page, which it reads"),
    ("pe", "msvcrt.dll:__getmainargs msvcrt.dll:__initenv msvcrt.dll:__p__acmdln msvcrt.dll:__p__commode "
     "msvcrt.dll:__p__fmode msvcrt.dll:__set_app_type msvcrt.dll:__setusermatherr msvcrt.dll:_amsg_exit "
     "msvcrt.dll:_cexit msvcrt.dll:_initterm msvcrt.dll:_onexit msvcrt.dll:exit msvcrt.dll:signal "
     "KERNEL32.dll:GetStartupInfoA KERNEL32.dll:SetUnhandledExceptionFilter KERNEL32.dll:Sleep",
     "mingw-w64's start-up (crt2.o), which calls main and ends the program"),
    ("pe", "KERNEL32.dll:GetModuleHandleA KERNEL32.dll:GetModuleHandleW KERNEL32.dll:GetProcAddress "
     "KERNEL32.dll:LoadLibraryA KERNEL32.dll:FreeLibrary",
     "the start-up's look for libgcc's DLL and optional C runtime functions, in DLLs already loaded"),
    ("pe", "KERNEL32.dll:VirtualProtect KERNEL32.dll:VirtualQuery KERNEL32.dll:GetLastError msvcrt.dll:abort",
     "the start-up's relocation of the program's own image"),
    ("pe", "KERNEL32.dll:InitializeCriticalSection KERNEL32.dll:DeleteCriticalSection "
     "KERNEL32.dll:EnterCriticalSection KERNEL32.dll:LeaveCriticalSection KERNEL32.dll:TlsGetValue "
     "msvcrt.dll:_lock msvcrt.dll:_unlock",
     "the runtime's locks and thread-local data"),
    ("pe", "msvcrt.dll:malloc msvcrt.dll:calloc msvcrt.dll:free msvcrt.dll:memcpy msvcrt.dll:memset "
     "msvcrt.dll:strlen msvcrt.dll:strncmp msvcrt.dll:strchr msvcrt.dll:wcslen msvcrt.dll:atoi",
     "the runtime's memory and strings"),
)


# An ELF program's dynamic relocations, by the end of their kind's name: the
# loader fills each word with an address, and runs none of the program's code
# as it does so (an IRELATIVE relocation would run a resolver of the program's
# before the C library has started). MIPS names up to three kinds in one row.
RELOCATIONS = ("RELATIVE", "GLOB_DAT", "JUMP_SLOT", "JMP_SLOT", "COPY", "64", "32", "ABS64", "ABS32", "ADDR64",
               "ADDR32", "REL32", "NONE")

# The libraries that an ELF program may name for the loader to load: the C
# and C++ runtimes. Any other library's start-up code would run without this
# check having read it.
NEEDED = ("libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1")


# The instructions that make a system call, by the processor's part of the
# format's name (elf64-x86-64, elf32-i386, pei-i386, elf64-littleaarch64,
# elf32-littlearm, elf32-tradlittlemips, elf64-powerpcle, elf64-littleriscv,
# elf64-s390, elf64-loongarch). On 32-bit x86 the C library calls the
# kernel through the pointer that %gs:0x10 holds. GNU objdump writes an
# operand in hexadecimal, llvm-objdump 14 in decimal (int $128, calll
# *%gs:16).
SYSTEM_CALLS = (
    (r"x86-64|i386", r"syscall|sysenter|int\s+\$\S+|call[lq]?\s+\*%gs:(?:0x10|16)"),
    (r"aarch64|arm", r"svc|swi"),
    (r"mips", r"syscall"),
    (r"powerpc", r"sc|scv"),
    (r"riscv", r"ecall"),
    (r"s390", r"svc"),
    (r"loongarch", r"syscall"),
)


# The same instructions by their bytes, where the processor reads an
# instruction at any byte: syscall, sysenter, int $0x80, and the call through
# %gs:0x10. An ELF program's executable memory holds none of them at any
# offset, so that no jump into the middle of an instruction, and no data in an
# executable segment, makes one.
SYSTEM_CALL_BYTES = ((r"elf.*(x86-64|i386)", ("0f05", "0f34", "cd80", "65ff1510000000")),)


def executable_bytes(headers, program):
    """The bytes of each executable segment that the file holds, from the
    program headers that objdump -p prints."""
    with open(program, "rb") as f:
        data = f.read()
    segments = re.findall(r"^\s*LOAD\s+off\s+(0x[0-9a-f]+)\s.*\n\s*filesz\s+(0x[0-9a-f]+)\s.*flags\s+(\S+)",
                          headers, re.M)
    return [data[int(offset, 16):][: int(size, 16)] for offset, size, flags in segments if "x" in flags]


def system_call_bytes(segments, encodings):
    """Each offset in an executable segment where a system call's bytes start."""
    found = []
    for number, segment in enumerate(segments):
        for encoding in encodings:
            at = segment.find(bytes.fromhex(encoding))
            while at >= 0:
                found.append(f"{encoding} (bytes at offset 0x{at:x} of executable segment {number})")
                at = segment.find(bytes.fromhex(encoding), at + 1)
    return found


def system_calls(disassembly, pattern):
    """The lines of the disassembly that make a system call."""
    instruction = re.compile(r"^\s*[0-9a-f]+:\s+(?:" + pattern + r")(?:\s|$)")
    return [line.strip() for line in disassembly.splitlines() if instruction.match(line)]


def off_relocations(dump):
    """The dynamic relocations whose kind is not on the list, as "kind (row)"."""
    found = []
    for line in dump.splitlines():
        match = re.match(r"^[0-9a-f]+\s+(R_\S+)", line)
        for kind in match.group(1).split("/") if match else ():
            if not re.search(r"_(" + "|".join(RELOCATIONS) + r")$", kind):
                # 64-bit POWER names its IRELATIVE also JMP_IREL.
                name = re.sub(r"^irel$", "irelative", kind.rsplit("_", 1)[-1].lower())
                found.append(f"{name} ({line.strip()})")
    return found


def allowed(kinds):
    return {name.lower() for k, names, _ in ALLOWED if set(k.split()) & set(kinds) for name in names.split()}


def elf_imports(dump):
    found = []
    for line in dump.splitlines():
        match = re.match(r"^[0-9a-f]+\s.{7}\s(\S+)\s+[0-9a-f]+\s+(.*)$", line)
        if not match:
            continue
        words = match.group(2).split()
        version, name = (words[0], words[-1]) if len(words) > 1 else ("", words[-1])
        if match.group(1) == "*UND*" or version.strip("()") not in ("", "Base"):
            found.append(name)
    return found


def pe_imports(dump):
    """The rows of the import tables: each DLL's name, then a row for each of
    its functions (an address, a hint and the name, or an ordinal)."""
    found, dll, tables = [], None, False
    for line in dump.splitlines():
        if line.startswith("The "):
            tables = line.startswith("The Import Tables")
            continue
        match = re.match(r"^\s*DLL Name: (\S+)", line)
        if tables and match:
            dll = match.group(1)
            continue
        # An import by ordinal has no name: "<none>" stands in its place.
        match = re.match(r"^\s+[0-9a-f]+\s+([0-9]+)\s+<none>\s*$", line)
        if tables and dll and match:
            found.append(f"{dll}:ordinal-{match.group(1)}")
            continue
        match = re.match(r"^\s+[0-9a-f]+\s+[0-9]+\s+(\S+)\s*$", line)
        if tables and dll and match:
            found.append(f"{dll}:{match.group(1)}")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    objdump, program = sys.argv[1:]
    name = os.path.basename(program)
    headers = subprocess.run([objdump, "-f", program], capture_output=True, text=True)
    if headers.returncode != 0:
        print(f"FAIL [imports {name}] {objdump} cannot read it: {headers.stderr.strip()}")
        return 1
    kind = "pe" if re.search(r"file format pei?-", headers.stdout) else "elf"
    dump = subprocess.run([objdump, "-p" if kind == "pe" else "-T", program], capture_output=True, text=True)
    if dump.returncode != 0:
        print(f"FAIL [imports {name}] {objdump} cannot read its imports: {dump.stderr.strip()}")
        return 1
    imports = pe_imports(dump.stdout) if kind == "pe" else elf_imports(dump.stdout)
    if not imports:
        print(f"FAIL [imports {name}] no import read from {objdump}'s output")
        return 1
    # The processor's own names, by the end of the format's name: elf32-littlearm, elf64-littleaarch64.
    processor = re.search(r"file format elf\d+-(?:little|big)(\w+)", headers.stdout)
    kinds = (kind, f"elf-{processor.group(1)}") if processor else (kind,)
    off = [f"import: {i}" for i in imports if i.lower() not in allowed(kinds)]
    format_name = re.search(r"file format (\S+)", headers.stdout).group(1)
    pattern = next((p for names, p in SYSTEM_CALLS if re.search(names, format_name)), None)
    if pattern is None:
        print(f"FAIL [imports {name}] no system call instruction known for {format_name}")
        return 1
    code = subprocess.run([objdump, "-d", "--no-show-raw-insn", program], capture_output=True, text=True)
    if code.returncode != 0 or not re.search(r"^\s*[0-9a-f]+:\s", code.stdout, re.M):
        print(f"FAIL [imports {name}] {objdump} cannot disassemble it: {code.stderr.strip()}")
        return 1
    off += [f"system-call: instruction {line}" for line in system_calls(code.stdout, pattern)]
    if kind == "elf":
        relocations = subprocess.run([objdump, "-R", program], capture_output=True, text=True)
        dynamic = subprocess.run([objdump, "-p", program], capture_output=True, text=True)
        if relocations.returncode != 0 or dynamic.returncode != 0:
            print(f"FAIL [imports {name}] {objdump} cannot read its relocations or its headers: "
                  f"{relocations.stderr.strip()} {dynamic.stderr.strip()}")
            return 1
        off += [f"relocation: {r}" for r in off_relocations(relocations.stdout)]
        needed = re.findall(r"^\s*NEEDED\s+(\S+)", dynamic.stdout, re.M)
        if not needed:
            print(f"FAIL [imports {name}] no NEEDED library read from {objdump}'s output")
            return 1
        off += [f"library: {library}" for library in needed if library not in NEEDED]
        # No path of its own to look for them in: the loader finds the C
        # runtime where the system keeps it.
        off += [f"library: {kind.lower()} {path}"
                for kind, path in re.findall(r"^\s*(RUNPATH|RPATH)\s+(\S+)", dynamic.stdout, re.M)]
        segments = executable_bytes(dynamic.stdout, program)
        if not segments:
            print(f"FAIL [imports {name}] no executable segment read from {objdump}'s output")
            return 1
        encodings = next((e for names, e in SYSTEM_CALL_BYTES if re.search(names, format_name)), ())
        off += [f"system-call: {found}" for found in system_call_bytes(segments, encodings)]
    for fault in off:
        print(f"FAIL [imports {name}] {fault}")
    if off:
        return 1
    print(f"ok [imports {name}]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
