// OLE compound files (structured storage): a reader that lists and reads the
// streams of an existing file, and a writer that builds one from named
// streams and storages. Names inside the file are paths with '/' between a
// storage and what it holds, e.g. "Embedding 1/Contents".
#pragma once

#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CCompoundFileReader {
public:
    CCompoundFileReader();
    ~CCompoundFileReader();
    CCompoundFileReader(const CCompoundFileReader&) = delete;
    CCompoundFileReader& operator=(const CCompoundFileReader&) = delete;

    // FALSE for a missing, unreadable or non-compound file; a reader that
    // was open is closed first.
    BOOL Open(const char* path);
    // The same over bytes in memory, which are copied.
    BOOL OpenMemory(const BYTE* data, std::size_t size);
    void Close();
    BOOL IsOpen() const;

    // Names of what the storage (null or "" for the root) holds, streams and
    // storages alike, in the file's order; empty when there is no such
    // storage.
    std::vector<CString> ListChildren(const char* storage = nullptr) const;
    BOOL HasStream(const char* name) const;
    BOOL HasStorage(const char* name) const;
    // The whole stream. FALSE, with `data` empty, when there is no such
    // stream or its data cannot be read in full.
    BOOL ReadStream(const char* name, std::vector<BYTE>& data) const;
    // The stream read in place, through a file that reads it piece by piece
    // (and throws CFileException when a piece cannot be read); null when
    // there is no such stream. The file needs this reader open.
    std::unique_ptr<CFile> OpenStream(const char* name) const;

private:
    struct Impl;
    // Takes the reference of a GsfInput.
    BOOL OpenRoot(void* source);
    std::unique_ptr<Impl> m_impl;
};

// Collects the streams and storages in memory; Commit writes the file
// straight to the disk. The storages on a stream's path are made as needed.
class CCompoundFileWriter {
public:
    CCompoundFileWriter();
    ~CCompoundFileWriter();
    CCompoundFileWriter(const CCompoundFileWriter&) = delete;
    CCompoundFileWriter& operator=(const CCompoundFileWriter&) = delete;

    // Starts a new file to be written at `path` by Commit; nothing is
    // written before that. FALSE for an empty path.
    BOOL Create(const char* path);
    // FALSE when the name is empty, has an empty part or a part longer than
    // 31 characters, or is already taken by a stream or storage.
    BOOL AddStream(const char* name, const void* data, std::size_t size);
    BOOL AddStream(const char* name, const std::vector<BYTE>& data)
    {
        return AddStream(name, data.data(), data.size());
    }
    // Takes the bytes over instead of copying them; they are left empty
    // only when the stream was added.
    BOOL AddStream(const char* name, std::vector<BYTE>&& data);
    BOOL AddStorage(const char* name);
    BOOL HasEntry(const char* name) const;
    // Writes the file; FALSE when it cannot be written in full (a partial
    // file may remain: write through WriteFileAtomically).
    BOOL Commit();
    // Commit with one more stream after everything added, at the root: its
    // bytes go straight into the file as `write` writes them into the file
    // it is handed (which throws CFileException when the compound file
    // cannot take them). FALSE, as Commit, and also when the name is
    // refused or `write` returns FALSE or throws.
    BOOL CommitWithStream(const char* name, const std::function<BOOL(CFile&)>& write);
    // Starts a new file to be made in memory by CommitToMemory.
    void CreateInMemory();
    // The file's bytes in memory instead of on the disk; FALSE, with
    // `bytes` empty, when they cannot be made.
    BOOL CommitToMemory(std::vector<BYTE>& bytes);
    // Drops what was collected.
    void Abort();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// TRUE for a readable compound file.
BOOL CanOpenStorageFile(const char* path);
