// The posting lock: one terminal of an installation posts commercial
// documents at a time, whatever company it works in. The lock is the table
// "Usuarios.dbf" (one field USUARIO, one row naming the terminal, with its
// index "Usuarx1.cdx") in the program's working folder.
//
// It is made whole under a work name and linked into place, so a second
// terminal either finds no lock or a whole one, and it is held open (the
// presence lock an exclusive open takes) for as long as the run lasts, so
// a starting terminal, which erases the file, leaves a live lock alone and
// clears only one whose holder died. A lock found there whose holder is
// gone is taken over.
#pragma once

#include <optional>
#include <string>

namespace posting {

class PostingLock {
 public:
  // Takes the lock for the terminal `user` (the folder name USER); nullopt
  // when another terminal holds it. A lock file that cannot be made is told
  // through the error handler and counts as not had.
  static std::optional<PostingLock> take(const std::string& user);

  PostingLock(PostingLock&& other) noexcept;
  PostingLock& operator=(PostingLock&&) = delete;
  PostingLock(const PostingLock&) = delete;
  // Releases when not released yet (the normal path releases explicitly).
  ~PostingLock();

  // Removes the lock files and lets go of the lock.
  void release();

  // The lock table's path in the working folder.
  static std::string path();

 private:
  explicit PostingLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The row the lock holds for the terminal folder `user`: its characters 1
// to 8 and 10 to 12 (the folder name without its point).
std::string lock_row(const std::string& user);

}  // namespace posting
