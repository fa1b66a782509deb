// The part of the language in which Kovra's interpreter must agree with the reference one. Each method whose name
// starts with "T" is run by both, with 32-bit and with 64-bit integers.
DefinitionBlock ("", "DSDT", 2, "KOVRA", "LANGUAGE", 1)
{
    Name (SEVN, 7)
    Name (NIL0, Zero)

    // Arithmetic, at the edges of the integer width.
    Method (TADD) { Return (Ones + 2) }
    Method (TSUB) { Return (3 - SEVN) }
    Method (TMUL) { Return (0x10001000 * 0x1234567) }
    Method (TDIV) { Divide (SEVN, 2, Local0, Local1)  Return (Local0 * 100 + Local1) }
    Method (TMOD) { Return (1000 % SEVN) }
    Method (TSHL) { Return ((SEVN << 30) | (SEVN << 64)) }
    Method (TSHR) { Return ((Ones >> 4) + (Ones >> 64)) }
    Method (TBIT) { Return ((0xF0 & 0x3C) | (0xF00 ^ 0x500)) }
    Method (TNAN) { Return (NAnd (0xF0, 0x3C)) }
    Method (TNOR) { Return (NOr (0xF0, 0x3C)) }
    Method (TNOT) { Return (~SEVN) }
    Method (TLFT) { Return (FindSetLeftBit (Ones) * 100 + FindSetLeftBit (NIL0)) }
    Method (TRGT) { Return (FindSetRightBit (0x50) * 100 + FindSetRightBit (NIL0)) }
    Method (TDEC) { Local0 = 0  Local0--  Return (Local0) }
    Method (TINC) { Local0 = Ones  Local0++  Return (Local0) }
    Method (TBCD) { Return (ToBCD (1234) + FromBCD (0x5678)) }

    // Logic and comparison. Each verdict becomes one bit.
    Method (BITS, 7)
    {
        Return ((Arg0 & 1) | (Arg1 & 2) | (Arg2 & 4) | (Arg3 & 8) | (Arg4 & 16) | (Arg5 & 32) | (Arg6 & 64))
    }
    Method (TRUE) { Return (SEVN == 7) }
    Method (TLOG) { Return (BITS (1 && 2, 1 && NIL0, NIL0 || 4, NIL0 || 0, !NIL0, !SEVN, 0)) }
    Method (TCMP) { Return (BITS (SEVN < 8, SEVN > 7, SEVN <= 7, SEVN >= 8, SEVN != 7, Ones > 1, 0x10 == "10")) }
    Method (TCMS) { Return (BITS ("abc" == "abc", "ab" < "abc", "b" > "abc", "" == "a", "a" >= "b", "B" < "a", 0)) }
    Method (TCMB)
    {
        Local0 = Buffer () {1, 0x80}
        Return (BITS (Local0 == Buffer () {1, 0x80}, Local0 > Buffer () {1, 2}, Local0 < Buffer () {1}, 0, 0, 0, 0))
    }

    // Control flow.
    Method (FACT, 1) { If (Arg0 < 2) { Return (1) } Else { Return (Arg0 * FACT (Arg0 - 1)) } }
    Method (TREC) { Return (FACT (15)) }
    Method (TLOP)
    {
        Local0 = 0
        For (Local1 = 0, Local1 < 10, Local1++)
        {
            Local2 = 0
            While (One)
            {
                Local2++
                If (Local2 > Local1) { Break } ElseIf (Local2 & 1) { Continue }
                Local0 += Local2
            }
            If (Local0 > 50) { Return (Local0) }
        }
        Return (0)
    }
    Method (PICK, 1, Serialized)
    {
        Switch (ToInteger (Arg0))
        {
            Case (1) { Return (1) }
            Case (Package () {2, 3}) { Return (20) }
            Default { Return (300) }
        }
    }
    Method (TSWI) { Return (PICK (1) + PICK (3) + PICK (4)) }

    // Strings, buffers and packages.
    Method (TCI) { Return (Concatenate (1, SEVN)) }
    Method (TCS) { Return (Concatenate ("ab", "cd")) }
    Method (TCB) { Return (Concatenate (Buffer () {1}, Buffer (3) {2})) }
    Method (TCR)
    {
        Return (ConcatenateResTemplate (ResourceTemplate () { IRQNoFlags () {1} },
                                        ResourceTemplate () { FixedIO (0x60, 1) }))
    }
    Method (TMIS) { Return (Mid ("hello", 1, 3)) }
    Method (TMIB) { Return (Mid (Buffer () {1, 2, 3}, 1, 9)) }
    Method (TDES) { Return (Concatenate (ToDecimalString (1234), ToDecimalString (Buffer () {1, 2, 255}))) }
    Method (THEX) { Return (ToHexString (Buffer () {1, 255})) }
    Method (TTOI) { Return (ToInteger ("0x1F") + ToInteger ("100") + ToInteger (Buffer () {0, 1})) }
    Method (TTOS) { Return (Concatenate (ToString (Buffer () {65, 66, 0, 67}), ToString (Buffer () {68, 69}, 1))) }
    Method (TTOB) { Return (ToBuffer ("AB")) }
    Method (TSIZ)
    {
        Local0 = "abc"
        Local1 = Buffer (SEVN) {}
        Local2 = Package (SEVN + 2) {}
        Return (SizeOf (Local0) * 100 + SizeOf (Local1) * 10 + SizeOf (Local2))
    }
    Method (TMAT)
    {
        Local0 = Package () {1, 5, 9}
        Return (Match (Local0, MGE, 5, MTR, 0, 0) * 100 + Match (Local0, MGT, 1, MLE, 9, 2) * 10
                + Match (Local0, MLT, 5, MEQ, 1, 0))
    }
    Method (TMAN) { Return (Match (Package () {1}, MEQ, 2, MTR, 0, 0)) }
    Method (TPKG) { Return (Package () {1, "two", Buffer () {3}, Package () {4, SEVN}}) }
    Method (TFIL)
    {
        Local0 = Package (4) {}
        For (Local1 = 0, Local1 < 4, Local1++) { Local0 [Local1] = Local1 * Local1 }
        Return (Local0)
    }

    // Stores convert to the kind of the Name; CopyObject does not.
    Method (TSTI, 0, Serialized)
    {
        Name (NUMB, 0)
        NUMB = "12"
        Local0 = NUMB
        NUMB = Buffer () {0, 1}
        Return (Local0 + NUMB)
    }
    Method (TSTB, 0, Serialized) { Name (BUFF, Buffer (3) {9, 9, 9})  BUFF = 0x1FF  Return (BUFF) }
    Method (TSTE, 0, Serialized) { Name (BUFF, Buffer (2) {})  BUFF [1] = 0x1234  Return (BUFF) }
    Method (TCPY, 0, Serialized) { Name (NUMB, 0)  CopyObject (Package () {1, 2}, NUMB)  Return (NUMB) }

    // References.
    Method (SET9, 1) { Local0 = 100  Arg0 = 9  Return (Local0) }
    Method (PASS, 1) { Return (SET9 (Arg0)) }
    Method (PEEK, 1) { Local0 = 100  Return (DerefOf (Arg0) + Local0) }
    Method (TRFW) { Local0 = 1  Local1 = PASS (RefOf (Local0))  Return (Local0 + Local1) }
    Method (TRFR) { Local0 = 1  Return (PEEK (RefOf (Local0))) }
    Method (TRFN, 0, Serialized) { Name (NUMB, 0)  SET9 (RefOf (NUMB))  Return (NUMB) }
    Method (TNST, 0, Serialized)
    {
        Name (NEST, Package () {Package () {1, 2}, Buffer () {3, 4}})
        DerefOf (NEST [0]) [1] = 20
        CreateByteField (DerefOf (NEST [1]), 1, LAST)
        LAST = 40
        Return (NEST)
    }
    Method (TIDX) { Local0 = "abc"  Index (Local0, 1, Local1)  Return (DerefOf (Local1)) }
    External (GONE)
    Method (TCND)
    {
        CondRefOf (SEVN, Local0)
        Return (BITS (CondRefOf (GONE), CondRefOf (SEVN), DerefOf (Local0), 0, 0, 0, 0))
    }

    // Buffer fields and field units.
    Method (TBFW, 0, Serialized)
    {
        Name (BUFF, Buffer (16) {0xFF, 0xFF, 0xFF})
        CreateBitField (BUFF, 1, BIT1)
        CreateField (BUFF, 5, 13, ODD0)
        CreateWordField (BUFF, 3, WRD0)
        CreateDWordField (BUFF, 5, DWD0)
        BIT1 = 0
        ODD0 = 0x1234
        WRD0 = 0xABCDEF
        DWD0 = WRD0 + 1
        Return (BUFF)
    }
    OperationRegion (RAM0, SystemMemory, 0x10000, 0x20)
    Field (RAM0, DWordAcc, NoLock, Preserve) { , 3, LOW0, 7, CROS, 30, Offset (8), LONG, 80 }
    Field (RAM0, ByteAcc, NoLock, Preserve) { WHOL, 160 }
    Method (TFLD) { LOW0 = 0x55  CROS = 0x2AAAAAAA  LONG = Buffer () {1, 2, 3}  LOW0 = LOW0 + 1  Return (WHOL) }

    // Object types.
    Mutex (MUTX, 0)
    Event (EVNT)
    PowerResource (PWR0, 0, 0) { Method (_STA) { Return (1) }  Method (_ON) {}  Method (_OFF) {} }
    Processor (CPU0, 1, 0x410, 6) { Name (INSI, 3) }
    ThermalZone (ZONE) { Name (INSI, 4) }
    Device (DEV0) { Name (_ADR, 5) }
    Alias (DEV0._ADR, ADDR)
    Method (TTYP)
    {
        Local0 = Package (8) {}
        Local0 [0] = ObjectType (SEVN)
        Local0 [1] = ObjectType (LOW0)
        Local0 [2] = ObjectType (DEV0)
        Local0 [3] = ObjectType (MUTX) + ObjectType (EVNT) * 100
        Local0 [4] = ObjectType (RAM0) + ObjectType (PWR0) * 100
        Local0 [5] = ObjectType (CPU0) + ObjectType (ZONE) * 100
        Local0 [6] = ObjectType (Local0)
        Local0 [7] = \CPU0.INSI + \ZONE.INSI + ADDR
        Return (Local0)
    }
    Method (TSYN)
    {
        Local0 = Acquire (MUTX, 5)
        Release (MUTX)
        Signal (EVNT)
        Local0 += Wait (EVNT, 5)
        Reset (EVNT)
        Return (Local0)
    }

    // A Buffer or Package passed from a Name, a local or an argument is the caller's object, as battery methods
    // that fill a package argument need; an integer is not, and a store to the argument gives it an object of its own.
    Name (BIFP, Package (5) {})
    Name (BUF2, Buffer (3) {})
    Method (FILP, 2) { Arg1 [0] = Arg0  Arg1 [1] = 4000  Arg1 [2] = 2000  Arg1 [3] = 11  Arg1 [4] = "LION" }
    Method (FILO, 2) { FILP (Arg0, Arg1) }
    Method (POKB, 1) { Arg0 [1] = 9  CreateByteField (Arg0, 2, LAST)  LAST = 8 }
    Method (REPL, 1) { Arg0 = Package () {7}  Arg0 [0] = 6 }
    Method (CPYL, 1) { Local0 = Arg0  Local0 [0] = 5 }
    Method (BUMP, 1) { Arg0++ }
    Method (TARN) { FILP (1, BIFP)  Return (BIFP) }
    Method (TARL) { Local0 = Package (5) {}  FILO (2, Local0)  Return (Local0) }
    Method (TARB) { POKB (BUF2)  Local1 = Buffer (3) {1}  POKB (Local1)  Return (Concatenate (BUF2, Local1)) }
    Method (TARR) { Local0 = Package () {1}  REPL (Local0)  CPYL (Local0)  Return (Local0) }
    Method (TARI) { Local0 = 1  BUMP (Local0)  Return (Local0) }
}
