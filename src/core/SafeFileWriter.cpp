/*
 * Writes a block of bytes to a hidden temporary file, checks it, and then moves it over the
 * target. The checks before that return early without creating anything, and `error` is set on
 * every outcome except `written`.
 */
#include "SafeFileWriter.h"

namespace brevicue
{

FileWriteOutcome writeFileSafely (const juce::File& file, const juce::MemoryBlock& bytes,
                                  bool replaceExisting, juce::String& error)
{
    // This comes before the folder test, so an existing folder reports `exists` unless replacing
    // is allowed.
    if (file.exists() && ! replaceExisting)
    {
        error = file.getFileName() + " exists: pass --force to replace it";
        return FileWriteOutcome::exists;
    }

    if (file.isDirectory())
    {
        error = file.getFullPathName() + " is a folder";
        return FileWriteOutcome::failed;
    }

    if (! file.getParentDirectory().isDirectory())
    {
        error = "cannot write " + file.getFullPathName() + ": its folder does not exist";
        return FileWriteOutcome::failed;
    }

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    juce::String reason;

    {
        // The inner scope closes the stream before the size is read and the file is moved.
        juce::FileOutputStream out (temporary.getFile());

        if (out.openedOk())
        {
            out.write (bytes.getData(), bytes.getSize());
            out.flush();
        }

        // Also carries the reason when the stream did not open, as nothing was written then.
        reason = out.getStatus().getErrorMessage();
    }

    // The stream does not report a short write (a full disk, a file-size limit) when it flushes,
    // so the size on disk is the proof that everything arrived.
    if (reason.isNotEmpty() || temporary.getFile().getSize() != static_cast<juce::int64> (bytes.getSize()))
    {
        error = "cannot write " + file.getFullPathName() + ": " +
                (reason.isNotEmpty() ? reason : "the disk took only part of it");
        return FileWriteOutcome::failed;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + file.getFullPathName();
        return FileWriteOutcome::failed;
    }

    return FileWriteOutcome::written;
}

} // namespace brevicue
