#pragma once

#include <optional>
#include <string>

#include "drawingfile/drawingfile.h"
#include "safefile/safefile.h"

// The drawing that outlives its window: each window keeps a copy of its
// drawing, while it is not saved, in the user's state folder, and a later
// start takes it back. No toolkit involved.
//
// A kept drawing is an ordinary drawing file, "garde-v1-WHEN-PID.tri", so
// that "Ouvrir" reads it too; beside it "garde-v1-WHEN-PID.lock", which the
// running Kavoru that keeps the drawing holds locked (flock) for as long as
// it runs, so that no other one takes or overwrites it. The "v1" is the
// version of this scheme: a copy of a later version is left alone.
namespace drafts
{

// $XDG_STATE_HOME/kavoru, or ~/.local/state/kavoru; empty when neither gives
// an absolute path (safefile::StateFolderPath).
std::string StateFolder();

// A drawing kept from an earlier run, taken back.
struct Taken
{
    drawing::Drawing drawing;
    std::string path;
};

// One window's kept copy.
class Keeper
{
public:
    explicit Keeper(std::string folder);
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // Takes the most recent kept drawing that no running Kavoru holds: it
    // becomes this keeper's own copy. Copies that do not read as drawings,
    // and those of a later version, are left in place and passed over, with
    // one line each on `errors`. A state folder that is not the user's alone
    // gives nothing, and one line.
    std::optional<Taken> TakeLatest(std::string& errors);

    // How many kept drawings wait for a start: held by no running Kavoru,
    // this keeper's own left out; none in a state folder that is not the
    // user's alone.
    int CountWaiting() const;

    // Writes the drawing as this keeper's copy, readable by the user alone,
    // through the same careful writer as a save, making the state folder
    // (0700) if need be. The folder is walked as any path is and must be the
    // user's alone (safefile::OpenPrivateFolder); the copy is written in the
    // very folder checked.
    safefile::Result Keep(const drawing::Drawing& drawing);

    // Removes this keeper's copy: its drawing is saved, or holds nothing.
    void Forget();

    const std::string& Folder() const { return folder_; }
    // The copy's path; empty while there is none.
    std::string Path() const;

private:
    // Locks the copy named `stem`: false when a running Kavoru holds it.
    bool Claim(const std::string& stem, bool create);
    void Release();
    // Works in `folder` from now on, unless it is the folder already held.
    void UseFolder(safefile::UniqueFd folder);

    std::string folder_;
    // The folder that holds this keeper's copy and lock, as checked.
    safefile::UniqueFd folderFd_;
    std::string stem_;
    int lock_ = -1;
};

} // namespace drafts
