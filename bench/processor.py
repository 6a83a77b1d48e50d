#!/usr/bin/env python3
"""The processor to time on: the least busy one, and its name from /proc/cpuinfo.

  processor.py quietest [EXCLUDED...]   prints the least busy processor's number
  processor.py name [CPU]               prints processor CPU (default: the first)
                                        as JSON, with its kind (vendor-family-model)
"""
import json
import sys
import time


# ARM cores by implementer and part, as /proc/cpuinfo gives them.
ARM_PARTS = {("0x41", "0xd03"): "Cortex-A53", ("0x41", "0xd05"): "Cortex-A55",
             ("0x41", "0xd08"): "Cortex-A72", ("0x41", "0xd0b"): "Cortex-A76",
             ("0x41", "0xd0c"): "Neoverse N1", ("0x41", "0xd40"): "Neoverse V1",
             ("0x41", "0xd49"): "Neoverse N2", ("0x41", "0xd4f"): "Neoverse V2"}


def busy_and_idle():
    """{cpu: (busy, idle)} jiffies, from /proc/stat."""
    times = {}
    with open("/proc/stat") as f:
        for line in f:
            fields = line.split()
            if fields[0].startswith("cpu") and fields[0] != "cpu":
                user, nice, system, idle, iowait, irq, softirq, steal = map(int, fields[1:9])
                times[fields[0][3:]] = (user + nice + system + irq + softirq + steal, idle + iowait)
    return times


def quietest(excluded=()):
    """The processor least busy over half a second, other than those excluded;
    None when none is left."""
    before = busy_and_idle()
    time.sleep(0.5)
    after = busy_and_idle()
    shares = {}
    for cpu, (busy, idle) in after.items():
        if cpu in excluded or cpu not in before:
            continue
        busy -= before[cpu][0]
        idle -= before[cpu][1]
        shares[cpu] = busy / (busy + idle) if busy + idle > 0 else 1.0
    return min(shares, key=shares.get) if shares else None


def name(cpu=None):
    """What /proc/cpuinfo says of processor CPU (the first where None)."""
    entries, entry = [], {}
    with open("/proc/cpuinfo") as f:
        for line in f:
            if not line.strip():
                if entry:
                    entries.append(entry)
                entry = {}
                continue
            key, _, value = line.partition(":")
            entry[key.strip()] = value.strip()
    if entry:
        entries.append(entry)
    chosen = next((e for e in entries if cpu is None or e.get("processor") == str(cpu)), entries[0])
    # An ARM processor names its maker and its part by number, and no model.
    part = chosen.get("CPU part", "?")
    arm = ARM_PARTS.get((chosen.get("CPU implementer"), part), f"ARM part {part}")
    described = {
        "cpu": None if cpu is None else str(cpu),
        "vendor": chosen.get("vendor_id", chosen.get("CPU implementer", "?")),
        "family": chosen.get("cpu family", chosen.get("CPU architecture", "?")),
        "model": chosen.get("model", part),
        "model_name": chosen.get("model name", arm if "CPU implementer" in chosen else "?"),
        "hypervisor": "hypervisor" in chosen.get("flags", "").split(),
    }
    described["kind"] = f"{described['vendor']}-{described['family']}-{described['model']}"
    return described


def text(p):
    """A processor as one line of prose."""
    where = ", under a hypervisor" if p["hypervisor"] else ""
    return f"{p['model_name']} ({p['vendor']} family {p['family']}, model {p['model']}{where})"


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "quietest":
        print(quietest(set(sys.argv[2:])) or "")
    elif len(sys.argv) in (2, 3) and sys.argv[1] == "name":
        print(json.dumps(name(sys.argv[2] if len(sys.argv) == 3 else None), indent=2))
    else:
        sys.exit(__doc__)
