#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "foundation/ErrorObject.h"

// The state of a job script that a processor hands to its output observer with each frame's
// outputs. The engine fills none of it: the holders stay empty.
class JobScriptRunner : public ErrorObject {
public:
    JobScriptRunner();
    ~JobScriptRunner() override;

    const boost::shared_ptr<void>& getScript() const { return mScript; }
    const boost::shared_ptr<void>& getContext() const { return mContext; }
    const std::string& getName() const { return mName; }

private:
    boost::shared_ptr<void> mScript;
    boost::shared_ptr<void> mContext;
    std::string mName;
};

// Named lists of (name, value) script settings and the runner of the current job script; empty in
// this engine.
class ScriptManager : public ErrorObject {
public:
    typedef std::list<std::pair<std::string, std::string>> Settings;

    ScriptManager();
    ~ScriptManager() override;

    const std::map<std::string, Settings>& getScripts() const { return mScripts; }
    // The script manager's current state, as handed to output observers.
    const JobScriptRunner& getJobScriptRunner() const { return mRunner; }

private:
    std::map<std::string, Settings> mScripts;
    JobScriptRunner mRunner;
};
