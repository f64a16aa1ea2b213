/*
 * Turns a modulation-and-coding index into its display name by direct lookup in a constant table,
 * with a range check in front. The header must be included here: its extern declaration gives the
 * const table external linkage, which a namespace-scope const otherwise lacks.
 */
#include "info_codes.h"

namespace zarn {

// Position is the index, so entries can't be reordered or dropped: "Reserved" holds place 14 and
// keeps "QPSK [CTC] 3/4" at 15. A missing entry would still compile and leave a null pointer at
// the end.
const ZarnWChar* const mcsNameTable[kMcsNameCount] = {
    u"QPSK [CC] 1/2",
    u"QPSK [CC] 3/4",
    u"16-QAM [CC] 1/2",
    u"16-QAM [CC] 3/4",
    u"64-QAM [CC] 1/2",
    u"64-QAM [CC] 2/3",
    u"64-QAM [CC] 3/4",
    u"QPSK [BTC] 1/2",
    u"QPSK [BTC] 3/4 or 2/3",
    u"16-QAM [BTC] 3/5",
    u"16-QAM [BTC] 4/5",
    u"64-QAM [BTC] 2/3 or 5/8",
    u"64-QAM [BTC] 5/6 or 4/5",
    u"QPSK [CTC] 1/2",
    u"Reserved",
    u"QPSK [CTC] 3/4",
    u"16-QAM [CTC] 1/2",
    u"16-QAM [CTC] 3/4",
    u"64-QAM [CTC] 1/2",
    u"64-QAM [CTC] 2/3",
    u"64-QAM [CTC] 3/4",
    u"64-QAM [CTC] 5/6",
    u"QPSK [ZT CC] 1/2",
    u"QPSK [ZT CC] 3/4",
    u"16-QAM [ZT CC] 1/2",
    u"16-QAM [ZT CC] 3/4",
    u"64-QAM [ZT CC] 1/2",
    u"64-QAM [ZT CC] 2/3",
    u"64-QAM [ZT CC] 3/4",
    u"QPSK [LDPC] 1/2",
    u"QPSK [LDPC] 2/3 A code",
    u"QPSK [LDPC] 3/4 A code",
    u"16-QAM [LDPC] 1/2",
    u"16-QAM [LDPC] 2/3 A code",
    u"16-QAM [LDPC] 3/4 A code",
    u"64-QAM [LDPC] 1/2",
    u"64-QAM [LDPC] 2/3 A code",
    u"64-QAM [LDPC] 3/4 A code",
    u"QPSK [LDPC] 2/3 B code",
    u"QPSK [LDPC] 3/4 B code",
    u"16-QAM [LDPC] 2/3 B code",
    u"16-QAM [LDPC] 3/4 B code",
    u"64-QAM [LDPC] 2/3 B code",
    u"64-QAM [LDPC] 3/4 B code",
    u"QPSK [CC with optional interleaver] 1/2",
    u"QPSK [CC with optional interleaver] 3/4",
    u"16-QAM [CC with optional interleaver] 1/2",
    u"16-QAM [CC with optional interleaver] 3/4",
    u"64-QAM [CC with optional interleaver] 2/3",
    u"64-QAM [CC with optional interleaver] 3/4",
    u"QPSK [LDPC] 5/6",
    u"16-QAM [LDPC] 5/6",
    u"64-QAM [LDPC] 5/6",
};

const ZarnWChar* McsName(int32_t index) {
    // Index 52 gives "64-QAM [LDPC] 5/6", while 53 and -1 give an empty text, never null, so
    // callers can copy the result unchecked.
    if (index < 0 || static_cast<size_t>(index) >= kMcsNameCount) return u"";
    return mcsNameTable[index];
}

}  // namespace zarn
