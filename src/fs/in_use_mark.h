// Who takes away a volume's mark of "in use", by one rule for every file system; each format keeps the mark where
// other systems read and write it. A mount puts the mark on the disk before its first change and takes it away at
// its clean end. A mark that the mount found there (a cut, or another system that did not finish) may stand for a
// part of an operation: it stays until a check that repairs leaves the volume whole, having mended all it found or
// found nothing to mend, so that a mount whose mend was declined hands the cut on to the next mount, or to fsck -y.
// Kept by the mount's driver, under its volume's lock.
#pragma once

namespace fs {

class InUseMark {
public:
    // What the volume said when it was mounted.
    void found(bool in_use) { found_ = in_use; }
    bool found() const { return found_; }

    // Whether the mark on the disk is this mount's to take away: it set the mark, or a repair found the volume whole
    // under it.
    bool ours() const { return ours_; }
    void set() { ours_ = true; }
    void found_whole() { ours_ = true; }
    void cleared() { ours_ = false; }
    // For a repair's mount of the same volume, which goes on from `other`: a mark that `other` set is no cut's.
    void continue_from(const InUseMark& other) { ours_ = other.ours_; }

private:
    bool found_ = false;
    bool ours_ = false;
};

} // namespace fs
