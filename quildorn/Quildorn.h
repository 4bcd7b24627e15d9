/* Quildorn: point heights from the Taliska national elevation grid
 * (TALISKA.BIN, 16-bit big-endian heights on a 0.0025-degree grid) and the
 * mean terrain heights in sector-rings around a site.
 *
 * The library is loaded at run time and its four entry points are found by
 * name. Positions are passed longitude first, in decimal degrees. Paths are
 * the file system's own bytes (UTF-8 on our systems), used as they come.
 *
 * This header holds only C declarations; a host may include it for the
 * function types without linking the library.
 */
#ifndef QUILDORN_H
#define QUILDORN_H

#define QUILDORN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the grid file at `path` and maps it whole, read-only. Returns 1 when
 * the file is open and mapped, 0 otherwise (nothing stays open then). A file
 * shorter than the whole grid (13,761 rows of 34,724 bytes, 477,836,964
 * bytes) is not the grid: it is refused with 0. A file that is already open
 * is closed first. */
QUILDORN_EXPORT int InitialiseDEM(const char* path);

/* Height in metres of the grid sample that covers the position, or -7777.0
 * when the position lies outside the grid window or when no file is open. */
QUILDORN_EXPORT double GetHeight(double lon, double lat);

/* Releases the open grid file, if any. Always returns 0. */
QUILDORN_EXPORT int CloseDEM(void);

/* Mean terrain heights of the 144 x 30 sector-rings around the site, written
 * to "segment.dat" in the current folder. Opens the grid file at `path` as
 * InitialiseDEM does (a file shorter than the whole grid is refused), but
 * through a mapping of its own, so a file opened with InitialiseDEM stays
 * open and untouched. Returns 1 when "segment.dat" was written completely,
 * 0 when the grid file or the output file could not be opened or written
 * (a message line goes to standard error). */
QUILDORN_EXPORT int EffectiveSiteHeights(long siteNumber, double lon, double lat,
                                         const char* path);

/* The entry points as a host binds them by name. */
typedef int (*QuildornInitialiseDEMFunc)(const char* path);
typedef double (*QuildornGetHeightFunc)(double lon, double lat);
typedef int (*QuildornCloseDEMFunc)(void);
typedef int (*QuildornEffectiveSiteHeightsFunc)(long siteNumber, double lon, double lat,
                                                const char* path);

#ifdef __cplusplus
}
#endif

#endif /* QUILDORN_H */
