#!/usr/bin/python3
"""The cycle counter against loops counted by hand from the cores' timing
tables: assembled, linked, run in Unicorn, counted by model.Machine.

    bench/cortexm/test_model.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402

# A counted loop, a loop over loads, stores and products with a call, and on
# M4 the divide, long and accumulating products, CBZ and an IT block.
LOOP = """
f:  movs r1, #0          @ 1
    movs r2, #10         @ 1
1:  adds r1, r1, r2      @ 1 x10
    subs r2, #1          @ 1 x10
    bne 1b               @ taken 9x, falls through once
    mov r0, r1           @ 1
    bx lr                @ M0 3, M4 1+P
"""
MEMORY = """
g:  push {r4, lr}        @ 1+2
    ldr r4, =buf         @ 2
    movs r0, #0          @ 1
    movs r3, #4          @ 1
1:  ldr r1, [r4]         @ 2 x4
    muls r1, r1          @ 1 x4
    str r1, [r4, #4]     @ 2 x4
    adds r0, r0, r1      @ 1 x4
    subs r3, #1          @ 1 x4
    bne 1b               @ taken 3x, falls through once
    bl h                 @ M0 4, M4 1+P
    pop {r4, pc}         @ M0 4+1, M4 1+1+P
h:  bx lr                @ M0 3, M4 1+P
    .ltorg
    .data
buf: .word 3, 0
"""
M4_ONLY = """
k:  movs r2, #3          @ 1
1:  udiv r3, r0, r1      @ 12 x3 (worst case)
    umull r0, r3, r3, r1 @ 1 x3
    mla r0, r3, r1, r0   @ 2 x3
    subs r2, #1          @ 1 x3
    cbz r2, 2f           @ 1 x2 not taken, 1+P once
    b 1b                 @ 1+P x2
2:  cmp r0, r0           @ 1
    it eq                @ 1
    moveq r0, #7         @ 1
    bx lr                @ 1+P
"""
FPU = """
v:  vmov s0, r0          @ 1
    vmov s1, r1          @ 1
    vdiv.f32 s2, s0, s1  @ 14
    vmla.f32 s2, s0, s1  @ 3
    vmov r0, s2          @ 1
    bx lr                @ 1+P
"""

P = model.P_M4
CASES = [
    # (core, assembler flags, source, function, registers, cycles counted by hand)
    ("m0", ["-mcpu=cortex-m0"], LOOP, "f", (), 2 + 10 * 2 + 9 * 3 + 1 + 1 + 3),
    ("m4", ["-mcpu=cortex-m4"], LOOP, "f", (), 2 + 10 * 2 + 9 * (1 + P) + 1 + 1 + (1 + P)),
    ("m0", ["-mcpu=cortex-m0"], MEMORY, "g", (), 3 + 2 + 1 + 1 + 4 * 7 + 3 * 3 + 1 + 4 + 3 + 5),
    ("m4", ["-mcpu=cortex-m4"], MEMORY, "g", (),
     3 + 2 + 1 + 1 + 4 * 7 + 3 * (1 + P) + 1 + (1 + P) + (1 + P) + (2 + P)),
    ("m4", ["-mcpu=cortex-m4"], M4_ONLY, "k", (100, 3),
     1 + 3 * (12 + 1 + 2 + 1) + 2 * 1 + (1 + P) + 2 * (1 + P) + 3 + (1 + P)),
    ("m4", ["-mcpu=cortex-m4", "-mfpu=fpv4-sp-d16"], FPU, "v", (0x40400000, 0x3f800000),
     1 + 1 + 14 + 3 + 1 + (1 + P)),
]


def build(tmp, name, flags, source):
    asm = os.path.join(tmp, name + ".s")
    with open(asm, "w") as f:
        f.write("    .syntax unified\n    .thumb\n    .text\n    .global start\n"
                "start:\n" + source.replace("@", "@ ") + "\n")
    obj, elf = asm[:-2] + ".o", asm[:-2] + ".elf"
    subprocess.run(["arm-none-eabi-as", "-mthumb", *flags, asm, "-o", obj], check=True)
    subprocess.run(["arm-none-eabi-ld", "-e", "start", obj, "-o", elf], check=True)
    return elf


class HandCounted(unittest.TestCase):
    def test_loops(self):
        with tempfile.TemporaryDirectory() as tmp:
            for n, (core, flags, source, fn, regs, expected) in enumerate(CASES):
                with self.subTest(core=core, function=fn):
                    m = model.Machine(core, build(tmp, f"case{n}", flags, source))
                    addr = m.sym(fn)
                    cycles, _, _ = m.call(addr, addr, regs)
                    self.assertEqual(cycles, expected)

    def test_classes(self):
        # the memory loop on M0: every instruction in its class, once per execution
        with tempfile.TemporaryDirectory() as tmp:
            m = model.Machine("m0", build(tmp, "classes", ["-mcpu=cortex-m0"], MEMORY))
            _, instr, _ = m.call(m.sym("g"), m.sym("g"))
            self.assertEqual(instr["load"], 1 + 4)
            self.assertEqual(instr["store"], 4)
            self.assertEqual(instr["mul"], 4)
            self.assertEqual(instr["multi"], 1)            # the push; the pop returns
            self.assertEqual(instr["branch"], 4 + 1 + 1)   # bne x4, pop {pc}, bx lr
            self.assertEqual(instr["call"], 1)


if __name__ == "__main__":
    unittest.main()
