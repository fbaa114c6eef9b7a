// What a job does and how it ended, in a header of their own: the units below the file job
// that name them (the output's failure reasons, the batch's name rules) need nothing else of it.
#pragma once

namespace vossbar {

enum class JobAction { Encrypt, Decrypt };

// How a job ended. Only Written leaves an output; after every other end the files are as
// they were.
enum class JobEnd {
  Written,
  InputMissing,      // no regular file at the input path
  InputTooLarge,     // more than MaxInputSize: a DES job only
  EmptyPassword,     // to encrypt: an empty key would leave the data readable
  PasswordUnusable,  // GBK cannot hold the password exactly
  NoChineseCodePage,  // not ASCII, and no code page 936 to make it GBK (HasGbkCodePage)
  ReadFailed,        // the input could not be read (held by another program, no access)
  EmptyInput,        // the input has no bytes: nothing to encrypt, no file of this program
  NoDesFile,         // to decrypt by DES: the first block's length does not fit the file
  EncryptedByDes,    // to decrypt by RC4: the file is the DES file of this password
  InputChanged,      // the input's size changed while it was read
  NoMemory,          // no memory for the pieces
  WriteFailed,       // the output could not be made, written or put in place, for none of
                     // the reasons below (WhyOutputFailed)
  NoOutput,             // no output path
  OutputIsFolder,       // the output path names a folder
  OutputFolderMissing,  // the folder of the output does not exist
  OutputReadOnly,       // the output is a read-only file
  OutputHeld,           // another program holds the output open
  DiskFull,             // the output's disk has no room for it
  OutputTooLargeForVolume,  // the output is 4 GiB or more, its volume FAT (CheckOutputVolume)
  OutputAppeared,       // a file has come to an output seen absent (outputSeenAbsent)
  Cancelled,         // JobProgress::Cancel
};

}  // namespace vossbar
