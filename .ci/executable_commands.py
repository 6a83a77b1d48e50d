#!/usr/bin/env python3
import re, subprocess, sys
# Every tracked file that a page runs by its path, as a command's first word,
# is marked executable.
modes = {}
for line in subprocess.run(["git", "ls-files", "-s"], capture_output=True, text=True, check=True).stdout.splitlines():
    mode, _, _, path = line.split(None, 3)
    modes[path] = mode
pages = [p for p in modes if p.endswith(".md")]
bad = []
for page in pages:
    text = open(page).read()
    fenced = re.findall(r"^```[a-z]*\n(.*?)^```", text, re.S | re.M)
    spans = re.findall(r"`([^`\n]+)`", re.sub(r"^```.*?^```", "", text, flags=re.S | re.M))
    # A path alone in a span is a mention; with its arguments, or in a code
    # block, it is a command.
    for code in fenced + [span for span in spans if len(span.split()) > 1]:
        for command in re.split(r"&&|\|\||[;|\n]", code):
            words = command.split("#")[0].split()
            while words and re.fullmatch(r"[A-Z_]+=\S*", words[0]):
                words.pop(0)
            if words and words[0] in modes and modes[words[0]] != "100755":
                bad.append(f"{page}: {words[0]} is run by its path but is not executable")
print("\n".join(bad), file=sys.stderr)
sys.exit(1 if bad else 0)
