// The ring of position records between the rendering thread and the program's thread. Each
// slot is a seqlock: the writer marks it odd, writes, marks it with the record's number; the
// reader keeps a record only when the mark is the same before and after reading it.
#include "player.h"

void ResetPositions(PositionRing* ring) {
    for (PositionSlot& slot : ring->Slot) {
        slot.Seq.store(0, std::memory_order_relaxed);
        slot.Start.store(0, std::memory_order_relaxed);
        slot.Pos.store(0, std::memory_order_relaxed);
    }
    ring->Count.store(0, std::memory_order_release);
}

void PublishPosition(PositionRing* ring, uint64_t start, uint64_t pos) {
    const uint64_t n = ring->Count.load(std::memory_order_relaxed);
    PositionSlot& slot = ring->Slot[n % PositionRing::Slots];
    slot.Seq.store(2 * n + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.Start.store(start, std::memory_order_relaxed);
    slot.Pos.store(pos, std::memory_order_relaxed);
    slot.Seq.store(2 * n + 2, std::memory_order_release);
    ring->Count.store(n + 1, std::memory_order_release);
}

bool FindPosition(const PositionRing* ring, uint64_t sample, uint64_t* pos) {
    // A slot overwritten while being read sends the search back to the newest record; the
    // writer adds a few records per buffer, so a second pass finds it.
    for (int attempt = 0; attempt < 8; attempt++) {
        const uint64_t count = ring->Count.load(std::memory_order_acquire);
        const uint64_t oldest = count > PositionRing::Slots ? count - PositionRing::Slots : 0;
        bool torn = false;
        for (uint64_t i = count; i-- > oldest;) {
            const PositionSlot& slot = ring->Slot[i % PositionRing::Slots];
            const uint64_t seq = slot.Seq.load(std::memory_order_acquire);
            const uint64_t start = slot.Start.load(std::memory_order_relaxed);
            const uint64_t value = slot.Pos.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq != 2 * i + 2 || slot.Seq.load(std::memory_order_relaxed) != seq) {
                torn = true;
                break;
            }
            if (start <= sample) {
                *pos = value;
                return true;
            }
        }
        if (!torn) return false;
    }
    return false;
}
