// Regions in system memory: one over the megabyte above the legacy area, which the memory map gives to the kernel as
// RAM, and one over the HPET's registers, which belong to a device.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "REACH", 1)
{
    OperationRegion (\KRAM, SystemMemory, 0x00100000, 4)
    Field (\KRAM, DWordAcc, NoLock, Preserve) { RAMW, 32 }
    OperationRegion (\HPET, SystemMemory, 0xFED00000, 4)
    Field (\HPET, DWordAcc, NoLock, Preserve) { HCAP, 32 }

    Method (\RRAM) { Return (RAMW) }
    Method (\RHPT) { Return (HCAP) }
}
