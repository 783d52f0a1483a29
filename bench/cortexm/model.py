"""Cycle counts of Thumb code on Cortex-M0 and Cortex-M4, from the instructions
Unicorn executes and each core's documented instruction timing.

Unicorn reports every translated block it runs; each block is decoded once
with Capstone, each instruction gets its class and its cycles from the timing
tables below, and a block that ends in a branch is charged the taken-branch
penalty when the next block does not start right after it. A measurement runs
one call from the callee's first instruction until control is back at its
return address, callees included.

Timing (zero-wait-state memory, no interrupts):

Cortex-M0 (ARMv6-M): 1 cycle for data processing, MOVS/ADDS/CMP..., and
MULS (the single-cycle multiplier); 2 for every load and store; 1+N for
LDM/STM/PUSH and POP of N registers; 4+N for POP with PC; B: 3, conditional
B: 1 not taken, 3 taken; BL: 4; BX/BLX: 3; MOV/ADD to PC: 3.

Cortex-M4 (ARMv7E-M), with P = 2 for a pipeline refill (documented as 1 to
3): 1 for data processing, IT, CLZ, MUL, UMULL/SMULL/UMLAL/SMLAL and the DSP
multiplies; 2 for MLA/MLS; UDIV/SDIV 12 (their documented worst case; the
time depends on the operands and the emulator does not show it); 2 for a
load or store (the pipelining of adjacent loads is not modelled), 3 for
LDRD/STRD, 1+N for LDM/STM/PUSH/POP; taken branches B/BL/BX/BLX/CBZ/CBNZ
and writes of PC 1+P, TBB/TBH 2+P, not-taken conditional branches 1; POP or
LDM with PC 1+N+P. FPU (fpv4-sp): 1 for VADD/VSUB/VMUL/VCMP/VCVT/VMOV/VABS/
VNEG, 2 for VMOV of two core registers, 3 for VMLA/VMLS/VFMA and kin, 14 for
VDIV and VSQRT, 2 for VLDR/VSTR, 1+N for VLDM/VSTM/VPUSH/VPOP. Instructions
inside an IT block cost the same whether or not their condition holds.
"""
import bisect
import re
import struct
import subprocess

import capstone
import capstone.arm as A
import unicorn
import unicorn.arm_const as U

P_M4 = 2
UDIV_M4 = 12      # cycles charged for UDIV and SDIV: their documented worst case

LOADS = {A.ARM_INS_LDR, A.ARM_INS_LDRB, A.ARM_INS_LDRH, A.ARM_INS_LDRSB, A.ARM_INS_LDRSH,
         A.ARM_INS_LDRT, A.ARM_INS_LDRBT, A.ARM_INS_LDRHT, A.ARM_INS_LDRSBT, A.ARM_INS_LDRSHT,
         A.ARM_INS_LDREX, A.ARM_INS_LDREXB, A.ARM_INS_LDREXH}
STORES = {A.ARM_INS_STR, A.ARM_INS_STRB, A.ARM_INS_STRH, A.ARM_INS_STRT, A.ARM_INS_STRBT,
          A.ARM_INS_STRHT, A.ARM_INS_STREX, A.ARM_INS_STREXB, A.ARM_INS_STREXH}
MULTI_LOAD = {A.ARM_INS_LDM, A.ARM_INS_LDMDB, A.ARM_INS_POP}
MULTI_STORE = {A.ARM_INS_STM, A.ARM_INS_STMDB, A.ARM_INS_PUSH}
LONG_MUL = {A.ARM_INS_UMULL, A.ARM_INS_SMULL, A.ARM_INS_UMLAL, A.ARM_INS_SMLAL, A.ARM_INS_UMAAL}
ACC_MUL = {A.ARM_INS_MLA, A.ARM_INS_MLS}
DIVS = {A.ARM_INS_UDIV, A.ARM_INS_SDIV}
FP_3 = {A.ARM_INS_VMLA, A.ARM_INS_VMLS, A.ARM_INS_VNMLA, A.ARM_INS_VNMLS, A.ARM_INS_VFMA,
        A.ARM_INS_VFMS, A.ARM_INS_VFNMA, A.ARM_INS_VFNMS}
FP_14 = {A.ARM_INS_VDIV, A.ARM_INS_VSQRT}
FP_MEM = {A.ARM_INS_VLDR, A.ARM_INS_VSTR}
FP_MULTI = {A.ARM_INS_VLDMIA, A.ARM_INS_VLDMDB, A.ARM_INS_VSTMIA, A.ARM_INS_VSTMDB,
            A.ARM_INS_VPUSH, A.ARM_INS_VPOP}
CONDITIONAL = {A.ARM_INS_B, A.ARM_INS_BX, A.ARM_INS_BLX, A.ARM_INS_CBZ, A.ARM_INS_CBNZ}

CLASSES = ("alu", "mul", "div", "load", "store", "multi", "branch", "call", "fpu")


def _regs(insn):
    return [op.reg for op in insn.operands if op.type == A.ARM_OP_REG]


def _writes_pc(insn):
    regs = _regs(insn)
    if insn.id in MULTI_LOAD:
        return A.ARM_REG_PC in regs
    return bool(regs) and regs[0] == A.ARM_REG_PC and insn.id not in MULTI_STORE | STORES


def _conditional(insn):
    return insn.id in (A.ARM_INS_CBZ, A.ARM_INS_CBNZ) or insn.cc not in (A.ARM_CC_AL, A.ARM_CC_INVALID)


def cost(core, insn):
    """(class, cycles when not taken, extra cycles when it branches)."""
    i = insn.id
    regs = _regs(insn)
    if core == "m0":
        if i == A.ARM_INS_BL:
            return "call", 4, 0
        if i in (A.ARM_INS_BX, A.ARM_INS_BLX):
            return ("call" if i == A.ARM_INS_BLX else "branch"), 3, 0
        if i == A.ARM_INS_B:
            return ("branch", 1, 2) if _conditional(insn) else ("branch", 3, 0)
        if i in MULTI_LOAD or i in MULTI_STORE:
            n = len(regs) - (0 if i in (A.ARM_INS_POP, A.ARM_INS_PUSH) else 1)
            if A.ARM_REG_PC in regs:
                return "branch", 4 + n - 1, 0
            return "multi", 1 + n, 0
        if i in LOADS:
            return "load", 2, 0
        if i in STORES:
            return "store", 2, 0
        if i == A.ARM_INS_MUL:
            return "mul", 1, 0
        if _writes_pc(insn):
            return "branch", 3, 0
        return "alu", 1, 0
    # Cortex-M4
    P = P_M4
    cond = _conditional(insn)
    if i == A.ARM_INS_BL:
        return "call", 1 + P, 0
    if i == A.ARM_INS_BLX:
        return "call", 1 + P, 0
    if i in (A.ARM_INS_TBB, A.ARM_INS_TBH):
        return "branch", 2 + P, 0
    if i in CONDITIONAL:
        return ("branch", 1, P) if cond else ("branch", 1 + P, 0)
    if i in MULTI_LOAD or i in MULTI_STORE:
        n = len(regs) - (0 if i in (A.ARM_INS_POP, A.ARM_INS_PUSH) else 1)
        if A.ARM_REG_PC in regs:
            n -= 1
            return ("branch", 1 + n, P) if cond else ("branch", 1 + n + P, 0)
        return "multi", 1 + n, 0
    if i in (A.ARM_INS_LDRD, A.ARM_INS_STRD):
        return ("load" if i == A.ARM_INS_LDRD else "store"), 3, 0
    if i in LOADS:
        if regs and regs[0] == A.ARM_REG_PC:
            return ("branch", 2, P) if cond else ("branch", 2 + P, 0)
        return "load", 2, 0
    if i in STORES:
        return "store", 2, 0
    if i in DIVS:
        return "div", UDIV_M4, 0
    if i in ACC_MUL:
        return "mul", 2, 0
    if i in LONG_MUL or i == A.ARM_INS_MUL or insn.mnemonic.startswith(("smul", "smla", "smus", "smmul", "smmla", "smmls", "smlsd", "smuad")):
        return "mul", 1, 0
    if i in FP_14:
        return "fpu", 14, 0
    if i in FP_3:
        return "fpu", 3, 0
    if i in FP_MEM:
        return "fpu", 2, 0
    if i in FP_MULTI:
        n = len(regs) - (0 if i in (A.ARM_INS_VPUSH, A.ARM_INS_VPOP) else 1)
        return "fpu", 1 + n, 0
    if i == A.ARM_INS_VMOV:
        core_regs = [r for r in regs if A.ARM_REG_R0 <= r <= A.ARM_REG_R12 or r in (A.ARM_REG_SP, A.ARM_REG_LR)]
        return "fpu", 2 if len(core_regs) == 2 else 1, 0
    if insn.mnemonic.startswith("v"):
        return "fpu", 1, 0
    if _writes_pc(insn):
        return ("branch", 1, P) if cond else ("branch", 1 + P, 0)
    return "alu", 1, 0


class Block:
    """One translated block: instructions per class, cycles when it falls
    through, and the extra cycles when its last instruction branches."""
    __slots__ = ("instr", "cycles", "extra", "end", "text")

    def __init__(self, core, md, code, addr):
        self.instr = dict.fromkeys(CLASSES, 0)
        self.cycles = dict.fromkeys(CLASSES, 0)
        self.extra = 0
        self.end = addr + len(code)
        self.text = []
        last = None
        for insn in md.disasm(code, addr):
            cls, cyc, extra = cost(core, insn)
            self.instr[cls] += 1
            self.cycles[cls] += cyc
            self.text.append(f"{insn.address:08x} {insn.mnemonic} {insn.op_str}")
            last = extra
        self.extra = last or 0


def _strip_parameters(name):
    """A demangled name without its trailing parameter list (and clone suffix)."""
    name = re.sub(r" \[clone [^\]]*\]$", "", name)
    if not name.endswith(")"):
        return name
    depth = 0
    for k in range(len(name) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(name[k], 0)
        if depth == 0:
            return name[:k]
    return name


def load_elf(path):
    """(loadable segments as (address, bytes, memory size), symbols by name)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 1 or data[5] != 1:
        raise ValueError(f"{path}: not a 32-bit little-endian ELF file")
    phoff, = struct.unpack_from("<I", data, 28)
    phentsize, phnum = struct.unpack_from("<HH", data, 42)
    segs = []
    for k in range(phnum):
        ptype, off, vaddr, _, filesz, memsz, _, _ = struct.unpack_from("<8I", data, phoff + k * phentsize)
        if ptype == 1 and memsz:
            segs.append((vaddr, data[off:off + filesz], memsz))
    syms, funcs = {}, []
    out = subprocess.run(["arm-none-eabi-nm", "-C", path], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3:
            addr = int(parts[0], 16)
            syms.setdefault(parts[2], addr)
            if parts[1] in "TtWw" and not parts[2].startswith("$"):
                funcs.append((addr & ~1, _strip_parameters(parts[2])))
    return segs, syms, sorted(funcs)


RAM, RAM_SIZE = 0x20000000, 0x40000
EXIT = 0x30000000          # return address of the outermost call: stops the emulator


class Machine:
    """A firmware image in Unicorn, with the cycle counter of one core."""

    def __init__(self, core, elf, count=True):
        """count=False: no cycle counter, for run() at the emulator's full speed
        (the per-block hook that counts would spend most of the time in Python)."""
        self.core = core
        self.count = count
        self.segs, self.syms, self.funcs = load_elf(elf)
        self._func_addrs = [a for a, _ in self.funcs]
        model = {"m0": U.UC_CPU_ARM_CORTEX_M0, "m4": U.UC_CPU_ARM_CORTEX_M4}[core]
        self.uc = unicorn.Uc(unicorn.UC_ARCH_ARM, unicorn.UC_MODE_THUMB | unicorn.UC_MODE_MCLASS)
        self.uc.ctl_set_cpu_model(model)
        self.md = capstone.Cs(capstone.CS_ARCH_ARM, capstone.CS_MODE_THUMB | capstone.CS_MODE_MCLASS)
        self.md.detail = True
        pages = set()
        for addr, _, size in self.segs:
            for p in range(addr & ~0xfff, (addr + size + 0xfff) & ~0xfff, 0x1000):
                pages.add(p)
        for p in sorted(pages):
            self.uc.mem_map(p, 0x1000)
        for addr, blob, _ in self.segs:
            self.uc.mem_write(addr, blob)
        self.uc.mem_map(RAM, RAM_SIZE)
        self.uc.mem_map(EXIT, 0x1000)
        self.uc.mem_write(EXIT, b"\x00\xbe" * 8)        # BKPT, never reached
        if core == "m4":
            # CPACR: full access to CP10 and CP11, so FPU instructions run
            try:
                self.uc.reg_write(U.UC_ARM_REG_C1_C0_2, 0xF << 20)
            except unicorn.UcError:
                pass
            try:
                self.uc.reg_write(U.UC_ARM_REG_FPEXC, 0x40000000)
            except unicorn.UcError:
                pass
        self.blocks = {}
        self._reset_counts()
        if count:
            self.uc.hook_add(unicorn.UC_HOOK_BLOCK, self._on_block)

    def sym(self, name):
        return self.syms[name]

    def function_of(self, addr):
        k = bisect.bisect_right(self._func_addrs, addr) - 1
        return self.funcs[k][1] if k >= 0 else "?"

    def _reset_counts(self):
        self.entry = None
        self.ret = None
        self.inside = False
        self.prev = None
        self.runs = {}       # (addr, size) -> times executed inside the callee
        self.taken = {}      # (addr, size) -> times its last instruction branched

    def _on_block(self, uc, addr, size, _):
        prev = self.prev
        if prev is not None and addr != prev[0] + prev[1]:
            self.taken[prev] = self.taken.get(prev, 0) + 1
        self.prev = None
        if not self.inside:
            if addr != self.entry:
                return
            self.inside = True
            self.ret = uc.reg_read(U.UC_ARM_REG_LR) & ~1
        elif addr == self.ret:
            self.inside = False
            return
        key = (addr, size)
        self.runs[key] = self.runs.get(key, 0) + 1
        self.prev = key

    def _block(self, key):
        b = self.blocks.get(key)
        if b is None:
            b = Block(self.core, self.md, bytes(self.uc.mem_read(key[0], key[1])), key[0])
            self.blocks[key] = b
        return b

    def call(self, start, target, regs=None):
        """Run the function at `start` (with r0... from regs) and count the
        cycles spent in `target` (an address) until it returns. Returns
        (cycles, {class: instructions}, {class: cycles}); the cycles per
        function of the image are left in self.by_function."""
        if not self.count:
            raise RuntimeError("call() counts cycles: this Machine was made with count=False")
        self._reset_counts()
        self.entry = target & ~1
        uc = self.uc
        uc.reg_write(U.UC_ARM_REG_SP, RAM + RAM_SIZE - 64)
        uc.reg_write(U.UC_ARM_REG_LR, EXIT | 1)
        for k, v in enumerate(regs or ()):
            uc.reg_write(U.UC_ARM_REG_R0 + k, v & 0xffffffff)
        uc.emu_start(start | 1, EXIT, count=50_000_000)
        if uc.reg_read(U.UC_ARM_REG_PC) & ~1 != EXIT:
            raise RuntimeError(f"call at {start:#x} did not return (pc {uc.reg_read(U.UC_ARM_REG_PC):#x})")
        if self.prev is not None:          # the callee returned straight to EXIT
            self.taken[self.prev] = self.taken.get(self.prev, 0) + 1
        instr = dict.fromkeys(CLASSES, 0)
        cyc = dict.fromkeys(CLASSES, 0)
        self.by_function = {}
        for key, n in self.runs.items():
            b = self._block(key)
            for c in CLASSES:
                instr[c] += n * b.instr[c]
                cyc[c] += n * b.cycles[c]
            extra = self.taken.get(key, 0) * b.extra
            cyc["branch"] += extra
            f = self.function_of(key[0])
            self.by_function[f] = self.by_function.get(f, 0) + n * sum(b.cycles.values()) + extra
        return sum(cyc.values()), instr, cyc

    def run(self, start, seconds=60):
        """Run the function at `start` to its return, its cycles not counted
        (at full speed on a Machine made with count=False). Raises when it has
        not returned within `seconds`."""
        uc = self.uc
        uc.reg_write(U.UC_ARM_REG_SP, RAM + RAM_SIZE - 64)
        uc.reg_write(U.UC_ARM_REG_LR, EXIT | 1)
        uc.emu_start(start | 1, EXIT, timeout=seconds * 1_000_000)
        if uc.reg_read(U.UC_ARM_REG_PC) & ~1 != EXIT:
            raise RuntimeError(f"call at {start:#x} did not return within {seconds} s "
                               f"(pc {uc.reg_read(U.UC_ARM_REG_PC):#x})")

    def write(self, name, fmt, *values):
        self.uc.mem_write(self.sym(name), struct.pack("<" + fmt, *values))

    def read(self, name, fmt):
        return struct.unpack("<" + fmt, bytes(self.uc.mem_read(self.sym(name), struct.calcsize("<" + fmt))))
