#pragma once

#include <sqlite3.h>

#include <cstring>
#include <string_view>

namespace velmora::test {

/// A disk that fails on demand, for every SQLite connection of the test process: a shim over the default VFS
/// installed as the new default. While no fault is set it only passes calls on.
class FaultyDisk {
 public:
  enum class Fault {
    None,
    Full,      ///< every write: SQLITE_FULL, as a disk with no room left
    WriteIo,   ///< every write: an I/O error
    NoShm,     ///< the shared-memory file cannot be mapped (no room for it)
    CantOpen,  ///< the progress file itself cannot be opened
  };

  /// Installs the shim once and sets the fault for what follows.
  static void Set(Fault inFault) {
    static const bool installed = Install();
    (void)installed;
    sFault = inFault;
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_io_methods methods;
    sqlite3_file* real;
  };

  static sqlite3_file* Real(sqlite3_file* inFile) { return reinterpret_cast<File*>(inFile)->real; }

  static bool Install() {
    sBase = sqlite3_vfs_find(nullptr);
    sVfs = *sBase;
    sVfs.zName = "faulty-disk";
    sVfs.szOsFile = static_cast<int>(sizeof(File)) + sBase->szOsFile;
    sVfs.xOpen = Open;
    return sqlite3_vfs_register(&sVfs, 1) == SQLITE_OK;
  }

  static int Open(sqlite3_vfs*, sqlite3_filename inName, sqlite3_file* outFile, int inFlags, int* outFlags) {
    File* file = reinterpret_cast<File*>(outFile);
    std::memset(file, 0, sizeof(File));
    if (sFault == Fault::CantOpen && (inFlags & SQLITE_OPEN_MAIN_DB) != 0) return SQLITE_CANTOPEN;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int code = sBase->xOpen(sBase, inName, file->real, inFlags, outFlags);
    if (code != SQLITE_OK || file->real->pMethods == nullptr) return code;
    file->methods = *file->real->pMethods;
    sqlite3_io_methods& m = file->methods;
    m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xRead(Real(f), b, n, o);
    };
    m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      if (sFault == Fault::Full) return SQLITE_FULL;
      if (sFault == Fault::WriteIo) return SQLITE_IOERR_WRITE;
      return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); };
    m.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); };
    m.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
    };
    m.xFileControl = [](sqlite3_file* f, int op, void* a) {
      return Real(f)->pMethods->xFileControl(Real(f), op, a);
    };
    m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    m.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** out) {
      if (sFault == Fault::NoShm) return SQLITE_IOERR_SHMSIZE;
      return Real(f)->pMethods->xShmMap(Real(f), p, s, e, out);
    };
    m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
      return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
    };
    m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
      return Real(f)->pMethods->xUnfetch(Real(f), o, p);
    };
    file->base.pMethods = &file->methods;
    return SQLITE_OK;
  }

  static inline Fault sFault = Fault::None;
  static inline sqlite3_vfs* sBase = nullptr;
  static inline sqlite3_vfs sVfs{};
};

}  // namespace velmora::test
