#pragma once

#include <osg/Node>
#include <osg/ref_ptr>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HistoryEntry {
    std::string description;
    int64_t time = 0; // seconds since 1970-01-01 UTC
    osg::ref_ptr<osg::Node> snapshot;
};

// Snapshots of one level's working node that undo and redo walk.
class EditHistory {
public:
    void push(const std::string& description, const osg::Node& node);
    bool canUndo() const { return _cursor > 0; }
    bool canRedo() const { return _cursor < static_cast<int>(_entries.size()) - 1; }
    // A fresh copy of the entry the cursor moves to, or null at the end of the history.
    osg::ref_ptr<osg::Node> undo();
    osg::ref_ptr<osg::Node> redo();
    void releaseSnapshots();

    int cursor() const { return _cursor; }
    int size() const { return static_cast<int>(_entries.size()); }
    const HistoryEntry& entry(int i) const { return *_entries.at(i); }

private:
    std::vector<std::unique_ptr<HistoryEntry>> _entries;
    int _cursor = -1;
};
