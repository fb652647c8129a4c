/*
 * Each list owns one malloc block, and ReplaceData is where an old block gives way to a new one.
 * SetCount makes room and Add copies into the slot it opened, while Delete and Assign build a
 * block of exact size and swap it in. Offsets and sizes all derive from ItemSize, so it has to be
 * set before the first item goes in; the derived constructors do that.
 */
#include "imaging/item_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace {

char* AllocateItems(qint64 count, qint64 itemSize)
{
    // The product is taken in 64 bits: 600,000,000 items of 8 bytes make 4,800,000,000, too much
    // for 32. Zero bytes give null, which callers store as an empty list.
    const qint64 bytes = count * itemSize;
    if (bytes <= 0)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!block)
        throw std::bad_alloc();
    return block;
}

}  // namespace

TPVList::~TPVList()
{
    std::free(Data);
}

void TPVList::ReplaceData(char* block)
{
    // Callers copy what they keep before this call and set Capacity and Count themselves.
    std::free(Data);
    Data = block;
}

void TPVList::SetCount(int newCount)
{
    newCount = qMax(newCount, 0);
    if (Capacity < newCount) {
        // From Capacity 4, a count of 5 gives 8 and a count of 20 gives 20.
        const qint32 capacity = static_cast<qint32>(
            qMin<qint64>(qMax<qint64>(qint64{Capacity} * 2, newCount), std::numeric_limits<qint32>::max()));
        char* block = AllocateItems(capacity, ItemSize);
        if (Data && block)
            std::memcpy(block, Data, static_cast<size_t>(qint64{qMin(Count, newCount)} * ItemSize));
        ReplaceData(block);
        Capacity = capacity;
    }
    Count = newCount;
    Changed |= 1;
}

int TPVList::Add(const void* item)
{
    const int index = Count;
    SetCount(Count + 1);
    // SetCount may have freed the old block by now, so item must not point into this list.
    std::memcpy(GetItem(index), item, static_cast<size_t>(ItemSize));
    Changed |= 1;
    return index;
}

void TPVList::Delete(int index)
{
    if (index < 0 || index >= Count)
        return;
    char* block = AllocateItems(Count - 1, ItemSize);
    if (block) {
        std::memcpy(block, Data, static_cast<size_t>(qint64{index} * ItemSize));
        // With Count 5 and index 1, items 2 to 4 move to slots 1 to 3.
        std::memcpy(block + qint64{index} * ItemSize, Data + qint64{index + 1} * ItemSize,
                    static_cast<size_t>(qint64{Count - index - 1} * ItemSize));
    }
    ReplaceData(block);
    --Count;
    Capacity = Count;
    Changed |= 1;
}

void TPVList::Clear()
{
    ReplaceData(nullptr);
    Capacity = 0;
    Count = 0;
    Changed = 0;
}

void TPVList::Assign(const TPVList* source)
{
    if (!source || source == this)
        return;
    // Allocating first means a bad_alloc leaves the list as it was.
    char* block = AllocateItems(source->Count, source->ItemSize);
    if (block)
        std::memcpy(block, source->Data, static_cast<size_t>(qint64{source->Count} * source->ItemSize));
    ReplaceData(block);
    Count = source->Count;
    ItemSize = source->ItemSize;
    Changed = source->Changed;
    Capacity = Count;
}

TPVDoubleList::TPVDoubleList()
{
    ItemSize = 8;
}

void TPVDoubleList::Clear()
{
    TPVList::Clear();
    // Assign may have brought in another item size.
    ItemSize = 8;
    std::fill(std::begin(Extra), std::end(Extra), 0.0);
}

void TPVDoubleList::Assign(const TPVList* source)
{
    TPVList::Assign(source);
    if (const auto* doubles = dynamic_cast<const TPVDoubleList*>(source); doubles && doubles != this)
        std::copy(std::begin(doubles->Extra), std::end(doubles->Extra), std::begin(Extra));
}

double TPVDoubleList::GetValue(int index) const
{
    double value = 0;
    std::memcpy(&value, GetItem(index), sizeof value);
    return value;
}

TPVIntegerList::TPVIntegerList()
{
    ItemSize = 4;
}

void TPVIntegerList::Clear()
{
    TPVList::Clear();
    std::fill(std::begin(Extra), std::end(Extra), 0);
    ItemSize = 4;
}

void TPVIntegerList::Assign(const TPVList* source)
{
    TPVList::Assign(source);
    if (const auto* integers = dynamic_cast<const TPVIntegerList*>(source); integers && integers != this)
        std::copy(std::begin(integers->Extra), std::end(integers->Extra), std::begin(Extra));
}

qint32 TPVIntegerList::GetValue(int index) const
{
    qint32 value = 0;
    std::memcpy(&value, GetItem(index), sizeof value);
    return value;
}

TPVRecordList::TPVRecordList(int itemSize)
{
    ItemSize = itemSize;
}
