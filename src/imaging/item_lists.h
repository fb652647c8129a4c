#pragma once

#include <QtGlobal>

// Growable arrays of fixed-size items: the value lists of scanner capabilities and the work records of the
// resampling code. The items are raw bytes packed one after another; the list neither initialises nor destroys them,
// so only trivially copyable records belong in it.
//
// The block grows to the larger of twice its old capacity and the count asked for, and Delete and Assign leave it
// exactly as large as the items it keeps, so the next Add grows it again. Bit 0 of Changed tells a user that the items
// changed since it last cleared the list.
class TPVList {
public:
    TPVList() = default;
    TPVList(const TPVList&) = delete;
    TPVList& operator=(const TPVList&) = delete;
    virtual ~TPVList();

    /// Grows the block when it is too small (copying the items kept) and sets Count; new items are not initialised.
    /// A negative count is taken as 0.
    virtual void SetCount(int newCount);
    /// Removes the item at index; an index outside 0 … Count − 1 changes nothing.
    virtual void Delete(int index);
    /// Frees the block and sets Capacity, Count and Changed to 0.
    virtual void Clear();
    /// Takes Count, ItemSize and Changed from source and a copy of its items; a null source changes nothing.
    virtual void Assign(const TPVList* source);

    /// Appends a copy of ItemSize bytes from item; answers its index.
    int Add(const void* item);
    /// The item at index, without a range check.
    void* GetItem(int index) const { return Data + qint64{index} * ItemSize; }

    qint32 Capacity = 0;
    qint32 Count = 0;
    qint32 ItemSize = 0;
    char* Data = nullptr;
    quint8 Changed = 0;

protected:
    void ReplaceData(char* block);
};

/// Items of 8 bytes, read as double-precision numbers, with four numbers that its users give a meaning.
class TPVDoubleList : public TPVList {
public:
    TPVDoubleList();
    void Clear() override;
    /// Also copies Extra when source is a TPVDoubleList.
    void Assign(const TPVList* source) override;

    double GetValue(int index) const;
    int AddValue(double value) { return Add(&value); }

    double Extra[4] = {};
};

/// Items of 4 bytes, read as 32-bit integers, with four integers that its users give a meaning.
class TPVIntegerList : public TPVList {
public:
    TPVIntegerList();
    void Clear() override;
    /// Also copies Extra when source is a TPVIntegerList.
    void Assign(const TPVList* source) override;

    qint32 GetValue(int index) const;
    int AddValue(qint32 value) { return Add(&value); }

    qint32 Extra[4] = {};
};

/// Items of a size fixed when the list is made.
class TPVRecordList : public TPVList {
public:
    explicit TPVRecordList(int itemSize);
};
