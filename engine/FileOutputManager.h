#pragma once

#include "engine/ImageHandlingStatusUpdater.h"
#include "engine/SaveCoordinator.h"
#include "foundation/ErrorObject.h"

class MeState;

// The engine's file output: owns the saving thread (started on construction, joined on destruction)
// and a status sink. The render manager creates one, hands it to every processor and calls stop()
// before it deletes the processors.
class FileOutputManager : public ErrorObject {
public:
    explicit FileOutputManager(MeState& state);
    ~FileOutputManager() override;

    FileOutputManager(const FileOutputManager&) = delete;
    FileOutputManager& operator=(const FileOutputManager&) = delete;

    // Lets the saving thread finish what it has in hand, then drops what is still queued.
    void stop();

    SaveCoordinator& getSaveCoordinator() { return mSaveCoordinator; }
    ImageHandlingStatusUpdater& getStatusUpdater() { return mStatusUpdater; }

private:
    SaveCoordinator mSaveCoordinator;
    ImageHandlingStatusUpdater mStatusUpdater;
    MeState* mState;
};
