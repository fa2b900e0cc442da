/*
 * Reduces 16-bit image planes by a fixed ratio X:Y, filtering across first and then down. process
 * readies the kernel set and the limiter's picker in prepare, sizes dst and hands the work to a
 * planes or a stripes processor; beginRows, runRows and endRows do the same for row ranges that
 * the caller picks. When both directions are wanted, the paths meet in bandedBothPasses, which
 * filters input rows across into a small band and filters that band down into the output. Worker
 * threads read the kernel set and the picker without a lock, so no setter, prepare or beginRows
 * may run while a pass is under way.
 */
#include "plugins/scaling/DownSampleXtoY.h"

#include <algorithm>
#include <new>

namespace downsample_detail {

namespace {

// Tests the index against both images, because output and input are indexed with the same plane
// number right after this check.
ErrorValue checkPlane(const Image16* input, const Image16* output, int index)
{
    if (!input || !output) return ErrorValue("no images to downsample");
    if (index < 0 || index >= input->numPlanes() || index >= output->numPlanes())
        return ErrorValue("plane %d out of range (input %d , output %d planes)", index, input->numPlanes(),
                          output->numPlanes());
    return ErrorValue();
}

}  // namespace

// Hands out the first free band of exactly cols columns and at least rows rows, else a new one.
// Samples from an earlier use may still be in it, so the caller must fill the rows it reads.
std::unique_ptr<Orvik::matrix<unsigned short>> BandPool::take(int rows, int cols) {
    {
        // The lock covers the search only and ends before the allocation below, so threads that
        // need new bands do not wait for one another's memory.
        std::lock_guard<std::mutex> lock(mMutex);
        for (size_t i = 0; i < mFree.size(); ++i) {
            if (mFree[i]->cols() == cols && mFree[i]->rows() >= rows) {
                std::unique_ptr<Orvik::matrix<unsigned short>> band = std::move(mFree[i]);
                // The entry holds a null pointer after the move, and the next search would
                // dereference it if it stayed in the list.
                mFree.erase(mFree.begin() + static_cast<std::ptrdiff_t>(i));
                return band;
            }
        }
        // A band of another size is of no further use once the frames changed size.
        mFree.clear();
    }
    // A band belongs to the thread that filters it, for as long as the node lives: working memory.
    return std::make_unique<Orvik::matrix<unsigned short>>(rows, cols, Orvik::ImgAlignment(64, 16, 0, 8, 1),
                                                           Vexa::Memory::WorkingMemAllocator());
}

// Takes ownership back. A null pointer is ignored, which lets callers return a band they may never
// have received.
void BandPool::giveBack(std::unique_ptr<Orvik::matrix<unsigned short>> band) {
    if (!band) return;
    std::lock_guard<std::mutex> lock(mMutex);
    mFree.push_back(std::move(band));
}

// Filters the output rows first .. first + count - 1 of one plane through a band. bands may be
// null, and then the band lives for this call only. carried may be null too; otherwise it brings
// the filtered rows an earlier call left and takes this call's last ones. Errors come back as the
// result, but a std::bad_alloc passes through to the caller, as RowRun::rows expects.
ErrorValue bandedBothPasses(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                            const FilterKernel& kernel, const DownSamplePassParams& params, int first, int count,
                            BandPool* bands, CarriedBand* carried) {
    // An empty range or an input without rows counts as success, with nothing written.
    if (count <= 0 || in.rows() <= 0) return ErrorValue();
    const int L = in.rows();
    const int outCols = out.cols();
    // The outputs run in chunks of this many rows through a band that stays in the core's cache
    // between the passes; the input rows two chunks share move up the band instead of being
    // filtered again.
    constexpr int kChunkRows = kBandChunkRows;
    int firstIn = 0;
    int lastIn = 0;
    verticalPassInputRows(L, params, first, std::min(count, kChunkRows), firstIn, lastIn);
    // Chunks at the top and bottom of the plane read fewer rows, because their windows are
    // clamped, and a ratio such as 3:2 can shift the count too. The loop therefore takes the
    // largest need of the chunks, so that the band never has to grow during the run.
    int capacity = lastIn - firstIn + 1;
    for (int f = first; f < first + count; f += kChunkRows) {
        verticalPassInputRows(L, params, f, std::min(kChunkRows, first + count - f), firstIn, lastIn);
        capacity = std::max(capacity, lastIn - firstIn + 1);
    }
    // Declared ahead of the lease, which keeps a reference to the pool and uses it in its
    // destructor.
    BandPool own;
    BandPool& pool = bands ? *bands : own;
    try {
        // Given back on every way out, so that the next run finds it; or left to the carrier, with the
        // rows it holds once the run got through.
        struct Lease {
            BandPool& pool;
            CarriedBand* carried;
            std::unique_ptr<Orvik::matrix<unsigned short>> band;
            // Runs on errors and exceptions as well. A band that goes back to the carrier after a
            // failure is still marked as holding no rows, so just its memory is used again.
            ~Lease() {
                if (carried != nullptr)
                    carried->band = std::move(band);
                else
                    pool.giveBack(std::move(band));
            }
        } lease{pool, carried, nullptr};
        // The band holds the filtered input rows bandFirst .. bandFirst + held - 1 from its top.
        int bandFirst = 0;
        int held = 0;
        // A carried band of the wrong width or with too few rows is swapped for one from the pool,
        // and held stays 0, so its rows are filtered anew. A fitting band is worth taking even
        // when it holds no rows, since it saves an allocation.
        if (carried != nullptr && carried->band && carried->band->cols() == outCols &&
            carried->band->rows() >= capacity) {
            lease.band = std::move(carried->band);
            bandFirst = carried->first;
            held = carried->held;
        } else {
            if (carried != nullptr) pool.giveBack(std::move(carried->band));
            lease.band = pool.take(capacity, outCols);
        }
        // Until the run got through, the band holds nothing a later run may use.
        if (carried != nullptr) carried->held = 0;
        Orvik::matrix<unsigned short>& band = *lease.band;
        for (int f = first; f < first + count; f += kChunkRows) {
            const int rows = std::min(kChunkRows, first + count - f);
            verticalPassInputRows(L, params, f, rows, firstIn, lastIn);
            // Example with 2:1, 7 taps and chunks of 16 rows: outputs 0 .. 15 read inputs 0 .. 33,
            // and outputs 16 .. 31 read 29 .. 65. For the second chunk keepFrom is 29, keep is 0 +
            // 34 - 29 = 5 and fresh is 65 - 34 + 1 = 32, so the band needs 37 rows. This counts on
            // a filled band starting no later than firstIn, which holds as long as the chunks and
            // the carried runs move down the plane.
            const int keepFrom = std::max(firstIn, bandFirst);
            const int keep = std::max(0, bandFirst + held - keepFrom);
            // The rows move towards the top in ascending order, so that a source row is read
            // before a later copy overwrites it.
            for (int r = 0; r < keep; ++r)
                std::copy(band.row(keepFrom - bandFirst + r), band.row(keepFrom - bandFirst + r) + outCols,
                          band.row(r));
            // With nothing to keep, the band restarts at firstIn, whatever rows it held before.
            bandFirst = keep > 0 ? keepFrom : firstIn;
            held = keep;
            // Zero or less when the kept rows already reach lastIn, as can happen at the bottom of
            // the plane where the windows are clamped.
            const int fresh = lastIn - (bandFirst + held) + 1;
            if (fresh > 0) {
                Orvik::matrix<unsigned short> from;
                Orvik::matrix<unsigned short> to;
                // Both views cover just the missing rows. The horizontal pass treats each row by
                // itself, so filtering a slice gives the same samples as filtering the whole
                // plane.
                from.map(in, Orvik::AOI(bandFirst + held, fresh, 0, in.cols()));
                to.map(band, Orvik::AOI(held, fresh, 0, outCols));
                ErrorValue err = downsampleHorizontalPass(to, from, kernel, params, 0, fresh);
                if (err.isError()) return err;
                held += fresh;
            }
            Orvik::matrix<unsigned short> filtered;
            filtered.map(band, Orvik::AOI(0, held, 0, outCols));
            // bandFirst tells the pass which input row lies at the top of the band, and L lets it
            // clamp at the ends of the plane rather than at the ends of the band.
            ErrorValue err = downsampleVerticalPassRows(out, filtered, bandFirst, L, kernel, params, f, rows);
            if (err.isError()) return err;
        }
        if (carried != nullptr) {
            // Reached only after the last chunk succeeded. Any earlier return leaves held at 0,
            // and the next run starts afresh.
            carried->first = bandFirst;
            carried->held = held;
        }
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

// Sets up a frame for rows. The kernel set is kept by pointer and must outlive the run unchanged.
// The slots are reset without the lock, so no call of rows may still be running.
void RowRun::begin(const Image16& in, const Image16& out, const FilterKernel& kernel,
                   const DownSamplePassParams& params) {
    mIn = in;
    mOut = out;
    mKernel = &kernel;
    mParams = params;
    // Rows of the last frame serve no range of this one.
    for (const std::unique_ptr<Slot>& slot : mSlots) {
        // Ranges start at 0 or above, so -1 matches none of them. The bands themselves stay in the
        // slots, and their memory serves the new frame.
        slot->nextRow = -1;
        for (CarriedBand& plane : slot->planes) plane.held = 0;
    }
}

// Reserves a slot for one range, preferring the one whose last range ended at first: after rows(0,
// 64), a call rows(64, 128) finds the slot with nextRow 64 and reuses its filtered rows. The slots
// sit behind unique pointers, so the returned reference stays valid when another thread makes
// mSlots grow.
RowRun::Slot& RowRun::claim(int first) {
    std::lock_guard<std::mutex> lock(mMutex);
    Slot* idle = nullptr;
    for (const std::unique_ptr<Slot>& slot : mSlots) {
        if (slot->busy) continue;
        if (slot->nextRow == first) {
            slot->busy = true;
            return *slot;
        }
        // The search goes on after an idle slot is found, since a later one may hold the rows that
        // this range continues.
        if (idle == nullptr) idle = slot.get();
    }
    // A slot is added only when the others are busy, so their number follows the most ranges that
    // ever ran at once.
    if (idle == nullptr) {
        mSlots.push_back(std::make_unique<Slot>());
        idle = mSlots.back().get();
    }
    idle->busy = true;
    // The range does not continue this slot's last one. Its old rows could start below the first
    // row now needed, so they are marked as gone.
    idle->nextRow = -1;
    for (CarriedBand& plane : idle->planes) plane.held = 0;
    return *idle;
}

// Writes nextRow and busy under the lock because claim reads both from other threads.
void RowRun::release(Slot& slot, int nextRow) {
    std::lock_guard<std::mutex> lock(mMutex);
    slot.nextRow = nextRow;
    slot.busy = false;
}

// Filters the output rows first .. end - 1 of the planes. Different ranges may run on several
// threads at once, each with a slot of its own; ranges that follow one another are cheaper, as
// they share filtered rows.
ErrorValue RowRun::rows(int first, int end) {
    if (mKernel == nullptr) return ErrorValue("no images to downsample");
    if (mIn.numPlanes() != mOut.numPlanes())
        return ErrorValue("input and output image differ in number of color channels (input %d , output %d)",
                          mIn.numPlanes(), mOut.numPlanes());
    if (end <= first) return ErrorValue();
    Slot& slot = claim(first);
    ErrorValue err;
    try {
        // One carried band per plane. The list grows but does not shrink, so a frame with fewer
        // planes leaves the spare bands unused.
        if (slot.planes.size() < static_cast<size_t>(mIn.numPlanes()))
            slot.planes.resize(static_cast<size_t>(mIn.numPlanes()));
        for (int p = 0; p < mIn.numPlanes() && !err.isError(); ++p)
            err = bandedBothPasses(mOut[p], mIn[p], *mKernel, mParams, first, end - first, &mBands,
                                   &slot.planes[static_cast<size_t>(p)]);
    } catch (const std::bad_alloc&) {
        err = ErrorValue("out of memory for the downsampling bands");
    }
    // Also reached after an error or a failed allocation, as otherwise the slot would stay busy
    // for good. The -1 then keeps a later range from continuing planes that stopped at different
    // rows.
    release(slot, err.isError() ? -1 : end);
    return err;
}

// Lets go of the frame's images but keeps the slots and their bands for the next begin. With the
// kernel pointer null, a later call of rows returns an error.
void RowRun::end() {
    mIn = Image16();
    mOut = Image16();
    mKernel = nullptr;
}

// Runs the whole plane as one range without a carrier, so its band returns to the processor's pool
// for the next plane or frame.
ErrorValue BothPlanesProcessor::processPlane(int index)
{
    ErrorValue err = checkPlane(mInput, mOutput, index);
    if (err.isError()) return err;
    Orvik::matrix<unsigned short>& out = (*mOutput)[index];
    return bandedBothPasses(out, (*mInput)[index], mOwner->getFilterKernel(), mParams, 0, out.rows(), &mBands);
}

ErrorValue PassPlanesProcessor::processPlane(int index)
{
    ErrorValue err = checkPlane(mInput, mOutput, index);
    if (err.isError()) return err;
    const FilterKernel& kernel = mOwner->getFilterKernel();
    const Orvik::matrix<unsigned short>& in = (*mInput)[index];
    Orvik::matrix<unsigned short>& out = (*mOutput)[index];
    // The vertical pass is divided by columns and the horizontal one by rows, hence the different
    // full ranges.
    if (mVertical) return downsampleVerticalPass(out, in, kernel, mParams, 0, in.cols());
    return downsampleHorizontalPass(out, in, kernel, mParams, 0, in.rows());
}

// For both passes the workers draw their work from a shared counter instead of keeping to the
// stripe they were given. A thread that finishes early thus takes more items.
ErrorValue PassStripesProcessor::run() {
    if (mPass != kBothPasses) return StripedParallelProcessor::run();
    // The threads start after these writes and have ended when run returns.
    mNextItem.store(0, std::memory_order_relaxed);
    mClaiming = true;
    ErrorValue err = StripedParallelProcessor::run();
    mClaiming = false;
    return err;
}

ErrorValue PassStripesProcessor::processStripe(int first, int count)
{
    if (!mInput || !mOutput) return ErrorValue("no images to downsample");
    if (mInput->numPlanes() != mOutput->numPlanes())
        return ErrorValue("input and output image differ in number of color channels (input %d , output %d)",
                          mInput->numPlanes(), mOutput->numPlanes());
    // While run is claiming, first and count are ignored, because the counter decides what this
    // thread filters. A direct call outside run filters exactly its own range.
    if (mPass == kBothPasses) return mClaiming ? claimItems() : bothPasses(first, count);
    const FilterKernel& kernel = mOwner->getFilterKernel();
    for (int i = 0; i < mInput->numPlanes(); ++i) {
        const Orvik::matrix<unsigned short>& in = (*mInput)[i];
        Orvik::matrix<unsigned short>& out = (*mOutput)[i];
        // first and count are columns for the vertical pass and rows for the horizontal one,
        // matching the extent that the owner sets with setHeight.
        ErrorValue err = mPass == kVerticalPass ? downsampleVerticalPass(out, in, kernel, mParams, first, count)
                                   : downsampleHorizontalPass(out, in, kernel, mParams, first, count);
        if (err.isError()) return err;
    }
    return ErrorValue();
}

ErrorValue PassStripesProcessor::bothPassesPlane(int plane, int first, int count) {
    if (count <= 0) return ErrorValue();
    return bandedBothPasses((*mOutput)[plane], (*mInput)[plane], mOwner->getFilterKernel(), mParams, first, count,
                            &mBands);
}

ErrorValue PassStripesProcessor::bothPasses(int first, int count) {
    for (int i = 0; i < mInput->numPlanes(); ++i) {
        ErrorValue err = bothPassesPlane(i, first, count);
        if (err.isError()) return err;
    }
    return ErrorValue();
}

// An item is one plane of one stripe. With 4 stripes and 3 planes there are 12 items, and item 7
// is plane 7 % 3 = 1 of stripe 7 / 3 = 2.
ErrorValue PassStripesProcessor::claimItems() {
    const auto& stripes = getPartition().stripes();
    const int planes = mInput->numPlanes();
    const int items = static_cast<int>(stripes.size()) * planes;
    ErrorValue first;
    // fetch_add gives each number to one thread only. Relaxed order is enough, since the counter
    // hands out numbers and guards no other data.
    for (int item = mNextItem.fetch_add(1, std::memory_order_relaxed); item < items;
         item = mNextItem.fetch_add(1, std::memory_order_relaxed)) {
        const auto& stripe = stripes[static_cast<size_t>(item / planes)];
        ErrorValue err = bothPassesPlane(item % planes, stripe.firstRow, stripe.numRows);
        // An error does not stop the loop: the remaining items are still filtered, and the first
        // error this thread met is returned.
        if (err.isError() && !first.isError()) first = err;
    }
    return first;
}

}  // namespace downsample_detail

// The kernel set is built here from the same values the members start with, so a first init with 7
// taps and sharpness 100 finds it ready.
template <typename T, int X, int Y>
DownSampleXtoY<T, X, Y>::DownSampleXtoY()
    : mSharpness(100),
      mSharpnessLimit(200),
      mKernelShape(0),
      mFilterSize(7),
      mMaxIterations(100),
      mNumThreads(1),
      mPlanesProcessor(this),
      mPlanesProcessorVertical(this),
      mPlanesProcessorHorizontal(this),
      mStripesProcessorVertical(this),
      mStripesProcessorHorizontal(this),
      mStripesProcessorBoth(this),
      mThreadingModel("default"),
      mUsePlanes(true),
      mThreadGroupId("default"),
      mIsa(TapSums::bestIsa())
{
    this->mFilterKernel.setIterationLimits(100, -1);
    this->mFilterKernel.build(7, X, Y, 100, 0);
}

// Rebuilds the kernel set only when something changed. Sharpness is limited to 10 .. 500 before
// the comparison, so 600 after 500 counts as no change.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::init(int sharpness, int filterSize)
{
    const int clamped = std::min(std::max(sharpness, 10), 500);
    if (clamped == mSharpness && filterSize == mFilterSize && !this->mFilterKernel.isEmpty()) return ErrorValue();
    mSharpness = clamped;
    mFilterSize = filterSize;
    // The picker was built from rows of the old kernel set, so updatePicker has to run before the
    // next pass; prepare calls the two in that order.
    mPickerStale = true;
    this->mFilterKernel.setIterationLimits(mMaxIterations, -1);
    if (!this->mFilterKernel.build(mFilterSize, X, Y, mSharpness, mKernelShape))
        return ErrorValue("cannot build the %d:%d filter kernel of %d taps", X, Y, mFilterSize);
    return ErrorValue();
}

// Only stores the limit. It reaches the kernel set when init next builds, and an init with
// unchanged sharpness and filter size returns before that.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::setMaxIterations(int maxIterations, int /*tolerance*/)
{
    mMaxIterations = maxIterations;
    return ErrorValue();
}

// The count is stored after the processors have accepted it, so a refused value leaves mNumThreads
// as it was.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::setNumThreads(int n)
{
    if (n < 1) return ErrorValue("Number of threads for downsampling is to low!");
    ErrorValue err = configureProcessors(n);
    if (err.isError()) return err;
    mNumThreads = n;
    return ErrorValue();
}

template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::setThreadingModel(const std::string& name)
{
    ErrorValue err = GenericParallelProcessor::checkThreadingModel(name);
    if (err.isError()) return err;
    if (name == mThreadingModel) return ErrorValue();
    // Stored before the call because configureProcessors reads the name from the member.
    mThreadingModel = name;
    return configureProcessors(mNumThreads);
}

// Needs no new configuration: configureProcessors sets up both kinds of processor, and the flag is
// read when a pass starts.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::setThreadingStrategy(const std::string& strategy)
{
    if (strategy == "planes")
        mUsePlanes = true;
    else if (strategy == "stripes")
        mUsePlanes = false;
    else
        return ErrorValue("invalid threading strategy %s", strategy.c_str());
    return ErrorValue();
}

template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::setThreadGroupId(const std::string& id)
{
    if (id == mThreadGroupId) return ErrorValue();
    mThreadGroupId = id;
    return configureProcessors(mNumThreads);
}

// Passes model, group and thread count to each processor. It stops at the first failure, and the
// processors before that one keep the new settings.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::configureProcessors(int n)
{
    struct Entry {
        GenericParallelProcessor* processor;
        const char* name;
        int threads;
    };
    // Work by planes is given at most 3 threads, while the stripes processors get them all: n = 8
    // makes 3 and 8.
    const int planeThreads = std::min(n, 3);
    const Entry entries[] = {
        {&mPlanesProcessor, "mPlanesProcessor", planeThreads},
        {&mPlanesProcessorVertical, "mPlanesProcessorVertical", planeThreads},
        {&mPlanesProcessorHorizontal, "mPlanesProcessorHorizontal", planeThreads},
        {&mStripesProcessorHorizontal, "mStripesProcessorHorizontal", n},
        {&mStripesProcessorVertical, "mStripesProcessorVertical", n},
        {&mStripesProcessorBoth, "mStripesProcessorBoth", n},
    };
    for (const Entry& e : entries) {
        ErrorValue err = e.processor->setThreadingModel(mThreadingModel);
        if (err.isError()) return err.prependMsg("setThreadingModel failed for %s", e.name);
        err = e.processor->setThreadGroupId(mThreadGroupId);
        if (err.isError()) return err.prependMsg("setThreadGroupId failed for %s", e.name);
        err = e.processor->setNumThreads(e.threads);
        if (err.isError()) return err.prependMsg("setNumThreads failed for %s", e.name);
    }
    return ErrorValue();
}

// Copies the current settings for one job. The picker goes along as a bare pointer, so the result
// must be taken after updatePicker and not be used past the next prepare.
template <typename T, int X, int Y>
DownSamplePassParams DownSampleXtoY<T, X, Y>::passParams() const
{
    DownSamplePassParams p;
    p.x = X;
    p.y = Y;
    p.sharpness = mSharpness;
    p.sharpnessLimit = mSharpnessLimit;
    p.filterSize = mFilterSize;
    p.maxIterations = mMaxIterations;
    p.isa = mIsa;
    p.picker = mPicker.get();
    return p;
}

// Leaves mPicker null where none is needed or the kernel set does not fit; the passes cope with
// null by building their own. A change of mIsa also calls for a new picker, as the form is fixed
// when it is built.
template <typename T, int X, int Y>
void DownSampleXtoY<T, X, Y>::updatePicker() {
    if (!mPickerStale && mPickerIsa == mIsa) return;
    // The picker goes before the row pointers it was built from.
    mPicker.reset();
    mPickerRows.clear();
    mPickerStale = false;
    mPickerIsa = mIsa;
    // 1:1 and 3:2 limit through their own forms; a kernel set that does not fit the passes is refused
    // by them before any picker is asked.
    const FilterKernel& kernel = this->mFilterKernel;
    if ((X == 1 && Y == 1) || (X == 3 && Y == 2) || mIsa == TapSums::Isa::Scalar || kernel.getNumPhases() != Y ||
        kernel.getNumTaps() != mFilterSize || (mFilterSize != 7 && mFilterSize != 9))
        return;
    for (int p = 0; p < Y; ++p) mPickerRows.push_back(kernel.getRow(p));
    mPicker = std::make_unique<TapSums::PositionPicker>(X, Y, mIsa, mPickerRows.data(), mFilterSize, 12);
}

// Uses threads only if there is one per plane: with 8 threads set, the processor has 3, so 3
// planes run in parallel and 1 or 4 planes run one after another here. Errors are thrown, and
// process turns them back into its result.
template <typename T, int X, int Y>
void DownSampleXtoY<T, X, Y>::runPlanes(PlanesParallelProcessor& processor, int numPlanes)
{
    if (mNumThreads > 2 && processor.getNumThreads() == numPlanes) {
        ErrorValue err = processor.run();
        if (err.isError()) throw err;
        return;
    }
    for (int i = 0; i < numPlanes; ++i) {
        ErrorValue err = processor.processPlane(i);
        if (err.isError()) throw err;
    }
}

template <typename T, int X, int Y>
void DownSampleXtoY<T, X, Y>::downsampleHorizontal(const Orvik::img<T>& src, Orvik::img<T>& dst)
{
    if (mUsePlanes) {
        mPlanesProcessorHorizontal.setJob(&src, &dst, passParams());
        runPlanes(mPlanesProcessorHorizontal, src.numPlanes());
        return;
    }
    mStripesProcessorHorizontal.setJob(&src, &dst, passParams());
    mStripesProcessorHorizontal.setHeight(src.height());
    ErrorValue err = mStripesProcessorHorizontal.run();
    if (err.isError()) throw err;
}

template <typename T, int X, int Y>
void DownSampleXtoY<T, X, Y>::downsampleVertical(const Orvik::img<T>& src, Orvik::img<T>& dst)
{
    if (mUsePlanes) {
        mPlanesProcessorVertical.setJob(&src, &dst, passParams());
        runPlanes(mPlanesProcessorVertical, src.numPlanes());
        return;
    }
    mStripesProcessorVertical.setJob(&src, &dst, passParams());
    // The vertical pass is striped by columns, so the extent to divide is the width.
    mStripesProcessorVertical.setHeight(src.width());
    ErrorValue err = mStripesProcessorVertical.run();
    if (err.isError()) throw err;
}

template <typename T, int X, int Y>
void DownSampleXtoY<T, X, Y>::downsampleBoth(const Orvik::img<T>& src, Orvik::img<T>& dst) {
    if (mUsePlanes) {
        mPlanesProcessor.setJob(&src, &dst, passParams());
        runPlanes(mPlanesProcessor, src.numPlanes());
        return;
    }
    mStripesProcessorBoth.setJob(&src, &dst, passParams());
    // Stripes of both passes are ranges of output rows, hence the height of dst and not of src.
    mStripesProcessorBoth.setHeight(dst.height());
    ErrorValue err = mStripesProcessorBoth.run();
    if (err.isError()) throw err;
}

namespace {

// True when a plane of a and a plane of b share memory.
template <typename T>
bool sharePlanes(const Orvik::img<T>& a, const Orvik::img<T>& b) {
    // Measures the bytes from the first row to the end of the last as a half-open range. Two areas
    // side by side in one buffer therefore count as shared even if no sample is common to both.
    const auto span = [](const Orvik::matrix<T>& m, const char*& first, const char*& end) {
        first = reinterpret_cast<const char*>(m.data());
        end = first + static_cast<std::ptrdiff_t>(m.bps()) * m.rows();
    };
    for (int i = 0; i < a.numPlanes(); ++i) {
        if (!a[i].data()) continue;
        const char* a0 = nullptr;
        const char* a1 = nullptr;
        span(a[i], a0, a1);
        for (int k = 0; k < b.numPlanes(); ++k) {
            if (!b[k].data()) continue;
            const char* b0 = nullptr;
            const char* b1 = nullptr;
            span(b[k], b0, b1);
            // Half-open ranges that merely touch do not overlap: for bytes 0 .. 100 and 100 .. 200
            // the second test is 100 < 100, which is false.
            if (a0 < b1 && b0 < a1) return true;
        }
    }
    return false;
}

}  // namespace

// Brings kernel set and picker up to date for the given settings, in that order, before either
// entry point touches dst.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::prepare(int sharpness, int sharpnessLimit, int filterSize) {
    // Only 7 and 9 taps have passes: any other size would leave a sized but unwritten output.
    if (filterSize != 7 && filterSize != 9)
        return ErrorValue("unsupported filter size %d for downsampling (7 or 9 taps)", filterSize);
    mSharpnessLimit = sharpnessLimit;
    ErrorValue result = init(sharpness, filterSize);
    if (result.isError()) return result;
    try {
        updatePicker();
    } catch (const std::bad_alloc&) {
        // The passes build a picker of their own when there is none.
        mPicker.reset();
        mPickerStale = true;
    }
    return ErrorValue();
}

// Sizes dst and opens a run by rows; runRows may follow once this returns without an error, and
// endRows closes the run. The run holds its own copies of both images until then.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::beginRows(const Orvik::img<T>& src, Orvik::img<T>& dst, int sharpness,
                                              int sharpnessLimit, int filterSize,
                                              const Vexa::Memory::MemAllocator& allocator) {
    ErrorValue result = prepare(sharpness, sharpnessLimit, filterSize);
    if (result.isError()) return result;
    try {
        const Orvik::img<T> in(src);
        // The rows are written while others are still to be read: dst must have planes of its own.
        if (sharePlanes(dst, in)) dst = Orvik::img<T>();
        // Rounds down, so 1000 rows at 3:1 give 333. The product is formed in long long because
        // rows times Y may exceed an int.
        const int outRows = static_cast<int>((static_cast<long long>(in.height()) * Y) / X);
        const int outCols = static_cast<int>((static_cast<long long>(in.width()) * Y) / X);
        dst.adjust(in.numPlanes(), outRows, outCols, Orvik::ImgAlignment(64, 16, 0, 8, 1), allocator);
        DownSamplePassParams params = passParams();
        // Rows made in ranges are meant for a stage that reads them soon, so they should stay in
        // the cache.
        params.streamOut = false;
        mRowRun.begin(in, dst, this->mFilterKernel, params);
    } catch (const ErrorValue& e) {
        result = e;
    }
    return result;
}

template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::runRows(int first, int end) {
    return mRowRun.rows(first, end);
}

// Call it after the last runRows has returned, since it clears the images and the kernel pointer
// that those calls read without a lock.
template <typename T, int X, int Y>
void DownSampleXtoY<T, X, Y>::endRows() {
    mRowRun.end();
}

// Filters a whole frame in one or both directions. Errors thrown by the helpers, by the view or by
// sizing dst come back as the result.
template <typename T, int X, int Y>
ErrorValue DownSampleXtoY<T, X, Y>::process(const Orvik::img<T>& src, Orvik::img<T>& dst, int sharpness,
                                            int sharpnessLimit, int filterSize, int direction,
                                            const Vexa::Memory::MemAllocator& allocator) {
    ErrorValue result = prepare(sharpness, sharpnessLimit, filterSize);
    if (result.isError()) return result;
    // Any other direction returns without an error and leaves dst as it was, though the new
    // settings are already in force.
    if (direction != DownSampleXtoYBase<T>::kBoth && direction != DownSampleXtoYBase<T>::kHorizontal &&
        direction != DownSampleXtoYBase<T>::kVertical)
        return result;

    try {
        // A view that keeps the input's memory alive should dst be src itself, whose planes adjust
        // replaces. Making it refuses planes of different sizes, which the passes cannot serve.
        const Orvik::img<T> in(src);
        const int planes = in.numPlanes();
        const int rows = in.height();
        const int cols = in.width();
        const int outRows = static_cast<int>((static_cast<long long>(rows) * Y) / X);
        const int outCols = static_cast<int>((static_cast<long long>(cols) * Y) / X);
        const Orvik::ImgAlignment alignment(64, 16, 0, 8, 1);
        // An output that keeps the input's planes (dst is src, at a ratio that keeps the size) is
        // written while it is read: only both passes by planes read every input row before writing
        // over it. The others get planes of their own; the view keeps the input's.
        if ((direction != DownSampleXtoYBase<T>::kBoth || !mUsePlanes) && sharePlanes(dst, in)) dst = Orvik::img<T>();
        switch (direction) {
        case DownSampleXtoYBase<T>::kBoth: {
            // Planes and stripes keep cache-sized bands of their own instead of a temporary image of
            // the whole frame.
            dst.adjust(planes, outRows, outCols, alignment, allocator);
            // An output without samples is an image without planes: nothing to filter.
            if (planes > 0 && outRows > 0 && outCols > 0) downsampleBoth(in, dst);
            break;
        }
        case DownSampleXtoYBase<T>::kHorizontal:
            dst.adjust(planes, rows, outCols, alignment, allocator);
            if (planes > 0 && rows > 0 && outCols > 0) downsampleHorizontal(in, dst);
            break;
        // Only kVertical gets here, because other values returned before the switch.
        default:
            dst.adjust(planes, outRows, cols, alignment, allocator);
            if (planes > 0 && outRows > 0 && cols > 0) downsampleVertical(in, dst);
            break;
        }
    } catch (const ErrorValue& e) {
        result = e;
    }
    return result;
}

#define KORVANE_DOWNSAMPLE_INSTANCE(x, y) template class DownSampleXtoY<unsigned short, x, y>;
// The template bodies are in a source file, so other sources can link only to the ratios
// instantiated by this list. A new ratio has to be added to it.
KORVANE_DOWNSAMPLE_RATIOS(KORVANE_DOWNSAMPLE_INSTANCE)
#undef KORVANE_DOWNSAMPLE_INSTANCE
