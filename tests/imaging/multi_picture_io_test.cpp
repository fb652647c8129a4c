// The multi-image input/output component over a plain list that reports its changes as a multi-image view does.
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/multi_picture_io.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A list of pictures with the view's change notice: each change is readable as the last operation during the call.
class PictureList : public TPVMultiImageLink {
public:
    // Tells the listeners that the list is going while events_ still exists; this is how a
    // component whose view is destroyed first comes to clear its AttachedMView.
    ~PictureList() { events_.CallDestroying(this); }

    TPVBitmap* GetPVBitmap() override { return nullptr; }
    RasterImage* GetTBitmap() override { return nullptr; }
    int GetDPIX() const override { return 0; }
    int GetDPIY() const override { return 0; }
    TPVBitmapChangeHandle AddBitmapChangeEvent(TPVBitmapChangeEvent callback) override
    {
        return events_.Add(std::move(callback));
    }
    void RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle) override { events_.Remove(handle); }

    int GetImageCount() const override { return static_cast<int>(widths_.size()); }
    // Listeners ask for the change through these getters from inside their callback, since the
    // call passes them only the list.
    TPVMListOperation GetLastOperation() const override { return operation_; }
    int GetLastOperationIndex() const override { return index_; }
    int GetLastOperationIndex2() const override { return index2_; }
    void InsertImageNoSelect(int index) override
    {
        // An index out of range appends. It is corrected before anything is stored, so the notice
        // carries the real place: 99 in a list of four is announced as 4.
        if (index < 0 || index > GetImageCount())
            index = GetImageCount();
        // The width stays 0 until SetPVBitmap brings a picture, which lets a test tell a bare
        // insertion from an acquired picture.
        widths_.insert(widths_.begin() + index, 0);
        delays_.insert(delays_.begin() + index, 0);
        // Sent once both vectors have grown, so a listener that asks for the image count gets the
        // new one.
        Notify(pvloInsert, index, 0);
    }
    void SetPVBitmap(int index, TPVBitmap* bitmap) override
    {
        widths_[static_cast<std::size_t>(index)] = bitmap->GetWidth();
    }
    void SetImageDelayTime(int index, double milliseconds) override
    {
        delays_[static_cast<std::size_t>(index)] = milliseconds;
    }

    void Delete(int index)
    {
        widths_.erase(widths_.begin() + index);
        delays_.erase(delays_.begin() + index);
        Notify(pvloDelete, index, 0);
    }
    void Swap(int i, int j)
    {
        std::swap(widths_[static_cast<std::size_t>(i)], widths_[static_cast<std::size_t>(j)]);
        Notify(pvloSwap, i, j);
    }
    // Announces the move without reordering widths_ and delays_, which is enough for a test that
    // looks at the parameter sets alone.
    void Move(int from, int to) { Notify(pvloMove, from, to); }
    /// A change of another kind (the selection, a content).
    void Touch() { Notify(pvloNone, 0, 0); }
    int Registrations() const { return events_.Count(); }

    std::vector<int> widths_;
    std::vector<double> delays_;

private:
    void Notify(TPVMListOperation operation, int index, int index2)
    {
        operation_ = operation;
        index_ = index;
        index2_ = index2;
        events_.Call(this);
        // The indexes keep their old values, which say nothing beside pvloNone.
        operation_ = pvloNone;
    }

    TPVBitmapChangeEvents events_;
    TPVMListOperation operation_ = pvloNone;
    int index_ = 0;
    int index2_ = 0;
};

/// The JPEG quality of each set, which marks the sets.
std::vector<int> Qualities(const TPictavoMIO& mio)
{
    std::vector<int> qualities;
    for (int i = 0; i < mio.GetParamsCount(); ++i)
        qualities.push_back(mio.GetParams(i)->JpegQuality);
    return qualities;
}

TEST(MultiPictureIO, AttachingMakesOneSetPerImageAndFollowsEveryChange)
{
    PictureList list;
    for (int i = 0; i < 3; ++i)
        list.InsertImageNoSelect(i);
    TPictavoMIO mio;
    mio.SetAttachedMView(&list);
    EXPECT_EQ(mio.GetParamsCount(), 3);
    EXPECT_EQ(list.Registrations(), 1);
    for (int i = 0; i < 3; ++i)
        mio.GetParams(i)->JpegQuality = 10 + i;
    // The sets are {10, 11, 12}; the new one at 1 takes the options of the 11 that it pushes to 2.
    list.InsertImageNoSelect(1);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{10, 11, 11, 12})) << "the neighbour's format options";
    // Index 2 still holds 11 in the next check, so the new set is a copy and not shared with its
    // neighbour.
    mio.GetParams(1)->JpegQuality = 50;
    list.InsertImageNoSelect(99);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{10, 50, 11, 12, 12})) << "appended: the last one's";
    list.Swap(0, 3);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{12, 50, 11, 10, 12}));
    list.Delete(1);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{12, 11, 10, 12}));
    // Taking out the first 12 leaves {11, 10, 12}, and putting it back at 2 gives {11, 10, 12,
    // 12}: the target counts after the removal.
    list.Move(0, 2);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{11, 10, 12, 12}));
    // A notice of pvloNone must neither add nor drop a set, so 4 below is one past the last index.
    list.Touch();
    EXPECT_EQ(mio.GetParamsCount(), 4);
    EXPECT_EQ(mio.GetParams(4), nullptr);
    EXPECT_EQ(mio.GetParams(-1), nullptr);
}

TEST(MultiPictureIO, TheSetListsOwnRulesAtTheEdges)
{
    TPictavoMIO mio;
    mio.InsertParams(0);
    // Past the end of a list of one, so this becomes set 1.
    mio.InsertParams(5);
    mio.GetParams(0)->JpegQuality = 1;
    mio.GetParams(1)->JpegQuality = 2;
    mio.MoveParams(0, 9);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{2, 1})) << "a target past the end is the end";
    // None of these five calls may change anything. Unlike the target 9 above, a negative index,
    // or a 2 that should name an existing set, is ignored and not brought into range.
    mio.MoveParams(-1, 0);
    mio.MoveParams(0, -1);
    mio.MoveParams(2, 0);
    mio.SwapParams(0, 2);
    mio.DeleteParams(2);
    EXPECT_EQ(Qualities(mio), (std::vector<int>{2, 1}));
}

TEST(MultiPictureIO, LeavesAViewThatGoesAndAViewItLeaves)
{
    // Declared outside the block, so that the view is destroyed first and the component has to let
    // go of it.
    TPictavoMIO mio;
    {
        PictureList list;
        list.InsertImageNoSelect(0);
        mio.SetAttachedMView(&list);
        EXPECT_EQ(list.Registrations(), 1);
    }
    EXPECT_EQ(mio.AttachedMView(), nullptr) << "the view went";
    PictureList first, second;
    mio.SetAttachedMView(&first);
    // Attaching elsewhere must give up the old registration, or first would go on calling a
    // component that follows second.
    mio.SetAttachedMView(&second);
    EXPECT_EQ(first.Registrations(), 0);
    EXPECT_EQ(second.Registrations(), 1);
    {
        TPictavoMIO other;
        other.SetAttachedMView(&first);
        EXPECT_EQ(first.Registrations(), 1);
    }
    EXPECT_EQ(first.Registrations(), 0) << "a component that goes leaves the registry";
}

TEST(MultiPictureIO, AnAcquiredPictureBecomesAnImageAtTheInsertIndex)
{
    PictureList list;
    list.InsertImageNoSelect(0);
    TPictavoMIO mio;
    mio.SetAttachedMView(&list);
    std::vector<int> after;
    mio.OnAfterAcquireBitmap = [&](TPictavoMIO&, int index) { after.push_back(index); };
    TPVBitmap picture(40, 20, pv24RGB);
    TPVIOParams* params = nullptr;
    // Past the single image, so the picture goes in at 1.
    mio.AcquireInsertIndex = 7;
    mio.DoAcquireBitmap(picture, params, 300, 150);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params, mio.GetParams(1)) << "clamped to the end";
    EXPECT_EQ(params->DpiX, 300);
    EXPECT_EQ(params->DpiY, 150);
    EXPECT_EQ(list.widths_, (std::vector<int>{0, 40}));
    EXPECT_EQ(list.delays_[1], 100);
    EXPECT_EQ(after, (std::vector<int>{1}));
    // One past the picture just inserted, so the next one acquired would follow it.
    EXPECT_EQ(mio.AcquireInsertIndex, 2);

    // The resolutions differ, 300 by 150, and the adjustment raises the lower to 300. The list
    // records no height, so the test looks at the kept width and at DpiY.
    mio.AutoAdjustDPI = true;
    mio.AcquireInsertIndex = 0;
    mio.DoAcquireBitmap(picture, params, 300, 150);
    EXPECT_EQ(list.widths_[0], 40) << "wider than high: the height is rescaled";
    EXPECT_EQ(mio.GetParams(0)->DpiY, 300);

    mio.OnAcquireBitmap = [](TPictavoMIO&, TPVBitmap&, bool& handled) { handled = true; };
    mio.DoAcquireBitmap(picture, params, 0, 0);
    // params still pointed to the set of the call before, so null shows that a handled picture
    // resets it.
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(list.GetImageCount(), 3) << "a handled picture is not inserted";
    bool closed = false;
    mio.OnAcquireClose = [&](TPictavoMIO&) { closed = true; };
    mio.DoAcquireClose();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(mio.Acquiring());
}

}  // namespace
