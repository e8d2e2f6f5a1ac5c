#pragma once

namespace ovl::platform {

// A child gets a copy of this process's descriptors when it is forked and keeps them
// until its exec has closed them, which the kernel does after the parent has already
// been let go. A program file open for writing at the moment another thread forks
// is therefore still open in that child for a while after the writer closed it, and
// running the program then fails with "Text file busy". So no child is forked while
// a program is being written: starters hold a ChildStart across the fork, writers of
// programs a ProgramWrite from the file's opening to its closing.
class ChildStart {
public:
    ChildStart();
    ~ChildStart();
    ChildStart(const ChildStart&) = delete;
    ChildStart& operator=(const ChildStart&) = delete;
};

// Held while a file that will be run is open for writing; holds nothing when
// `program` says the file will not be run. Writers do not hold each other up; a
// waiting start goes before writers that come after it.
class ProgramWrite {
public:
    explicit ProgramWrite(bool program);
    ~ProgramWrite();
    ProgramWrite(const ProgramWrite&) = delete;
    ProgramWrite& operator=(const ProgramWrite&) = delete;

private:
    bool m_held;
};

} // namespace ovl::platform
