// Seen before every file of the Mac-like check: names that macOS's C library
// and object runtime define as macros and Linux's do not, so that any of our
// own declarations under those names fails here as it would on a Mac.
#pragma once

// <sys/stat.h>: the file flags of chflags(2), kept in st_flags.
#define UF_NODUMP 0x00000001
#define UF_IMMUTABLE 0x00000002
#define UF_APPEND 0x00000004
#define UF_OPAQUE 0x00000008
#define UF_COMPRESSED 0x00000020
#define UF_TRACKED 0x00000040
#define UF_DATAVAULT 0x00000080
#define UF_HIDDEN 0x00008000
#define SF_ARCHIVED 0x00010000
#define SF_IMMUTABLE 0x00020000
#define SF_APPEND 0x00040000
#define SF_RESTRICTED 0x00080000
#define SF_NOUNLINK 0x00100000
#define SF_FIRMLINK 0x00800000
#define SF_DATALESS 0x40000000

// <fcntl.h>: the commands and open flags of macOS's own.
#define F_FULLFSYNC 51
#define F_NOCACHE 48
#define F_GETPATH 50
#define O_EVTONLY 0x00008000
#define O_SYMLINK 0x00200000
#define O_SHLOCK 0x00000010
#define O_EXLOCK 0x00000020

// <sys/xattr.h>: the options and names Linux's lacks.
#define XATTR_NOFOLLOW 0x0001
#define XATTR_NOSECURITY 0x0008
#define XATTR_NODEFAULT 0x0010
#define XATTR_SHOWCOMPRESSION 0x0020
#define XATTR_MAXNAMELEN 127
#define XATTR_FINDERINFO_NAME "com.apple.FinderInfo"
#define XATTR_RESOURCEFORK_NAME "com.apple.ResourceFork"

// <objc/objc.h>
#define YES ((BOOL)1)
#define NO ((BOOL)0)
#define nil nullptr
#define Nil nullptr
