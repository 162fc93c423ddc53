/*
 * Keeps a linear list of snapshots with a cursor on the current one: push drops every entry after
 * the cursor, appends the new snapshot and moves the cursor onto it, while undo and redo step the
 * cursor and hand out fresh copies of the snapshot it lands on.
 */
#include "project/EditHistory.h"

#include "project/NodeCopy.h"

#include <ctime>

void EditHistory::push(const std::string& description, const osg::Node& node)
{
    // A new edit after undo discards the redo tail.
    while (!_entries.empty() && _cursor < size() - 1) {
        _entries.back()->snapshot = nullptr;
        _entries.pop_back();
    }
    auto entry = std::make_unique<HistoryEntry>();
    entry->description = description;
    entry->time = static_cast<int64_t>(std::time(nullptr));
    entry->snapshot = snapshotCopy(node);
    _entries.push_back(std::move(entry));
    _cursor = size() - 1;
}

osg::ref_ptr<osg::Node> EditHistory::undo()
{
    if (!canUndo())
        return nullptr;
    // canUndo needs a cursor above 0, so the index read here is never below 0.
    --_cursor;
    return snapshotCopy(*_entries[_cursor]->snapshot);
}

osg::ref_ptr<osg::Node> EditHistory::redo()
{
    if (!canRedo())
        return nullptr;
    ++_cursor;
    return snapshotCopy(*_entries[_cursor]->snapshot);
}

void EditHistory::releaseSnapshots()
{
    for (auto& entry : _entries)
        entry->snapshot = nullptr;
}
