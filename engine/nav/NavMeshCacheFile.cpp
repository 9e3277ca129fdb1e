/*
 * Saves baked tiles to a binary file and reads them back only if they belong to the same bake
 * input. The layout is magic, format version, input hash, origin, tile size, tile count, the
 * tiles, then a checksum of all bytes before it. write() builds the whole image in memory and
 * read() loads the whole file before parsing, so both must keep the same field order and widths. A
 * change to that layout needs a new FormatVersion, which also enters inputHash() and so changes
 * the file name.
 */
#include "engine/nav/NavMeshCacheFile.h"

#include <DetourNavMesh.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

// Bump when the bake pipeline or this layout changes, so old cache files stop matching.
constexpr uint32_t FormatVersion = 1;
constexpr char Magic[8] = {'S', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint64_t MaxFileSize = 1ull << 30;

// 64-bit FNV-1a: each byte is XORed in before the multiply, so order matters. Feeding data in
// pieces gives the same value as feeding it in one go.
struct Fnv64 {
    uint64_t value = 0xcbf29ce484222325ull;
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 0x100000001b3ull;
        }
    }
    template <typename T> void pod(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof(T));
    }
};

class Writer {
public:
    template <typename T> void pod(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof(T));
    }
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    std::vector<uint8_t> out;
};

// Reads forward through a buffer it does not own; the vector must outlive the reader and keep its
// size.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& in) : in_(in) {}
    template <typename T> bool pod(T& v) { return bytes(&v, sizeof(T)); }
    bool bytes(void* data, size_t size) {
        // Compared with the bytes left, not as pos_ + size, which could wrap for a huge size. A
        // refused read leaves the position where it was.
        if (size > in_.size() - pos_) return false;
        std::memcpy(data, in_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    size_t remaining() const { return in_.size() - pos_; }

private:
    const std::vector<uint8_t>& in_;
    size_t pos_ = 0;
};

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. Detour pads each section of a tile
// this way.
size_t align4(size_t v) {
    return (v + 3) & ~size_t(3);
}

// Detour trusts the counts in a tile header when it lays the tile out in memory; check them against
// the blob size so a bad tile is refused here instead of read out of bounds later.
bool tileLooksValid(const std::vector<uint8_t>& data, std::string& why) {
    if (data.size() < sizeof(dtMeshHeader)) {
        why = "tile smaller than its header";
        return false;
    }
    dtMeshHeader h;
    // Copied out because the byte buffer is not a dtMeshHeader object that could be read in place.
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        why = "tile header has the wrong magic or version";
        return false;
    }
    // A negative count turns into 2^40 elements, which makes the expected size far larger than a
    // tile from a file of at most 1 GiB, so the comparison below refuses it.
    auto count = [](int n) { return n < 0 ? size_t(1) << 40 : static_cast<size_t>(n); };
    size_t expected = align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * count(h.vertCount)) +
                      align4(sizeof(dtPoly) * count(h.polyCount)) +
                      align4(sizeof(dtLink) * count(h.maxLinkCount)) +
                      align4(sizeof(dtPolyDetail) * count(h.detailMeshCount)) +
                      align4(sizeof(float) * 3 * count(h.detailVertCount)) +
                      align4(sizeof(unsigned char) * 4 * count(h.detailTriCount)) +
                      align4(sizeof(dtBVNode) * count(h.bvNodeCount)) +
                      align4(sizeof(dtOffMeshConnection) * count(h.offMeshConCount));
    if (expected != data.size()) {
        why = "tile size does not match its header";
        return false;
    }
    return true;
}

} // namespace

// A setting that affects the bake has to be added here when it is introduced, otherwise files
// baked with another value of it would still match.
uint64_t NavMeshCacheFile::inputHash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s) {
    Fnv64 h;
    h.pod(FormatVersion);
    h.pod(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    // Each array is preceded by its length, so elements cannot shift from the end of one array to
    // the start of the next and leave the same byte stream.
    h.pod(static_cast<uint64_t>(geometry.vertices.size()));
    h.bytes(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vector3));
    h.pod(static_cast<uint64_t>(geometry.indices.size()));
    h.bytes(geometry.indices.data(), geometry.indices.size() * sizeof(int));
    h.pod(static_cast<uint64_t>(geometry.areas.size()));
    h.bytes(geometry.areas.data(), geometry.areas.size());
    // Field by field: struct padding is not part of the input. bakeThreads does not change the result.
    h.pod(s.agentRadius);
    h.pod(s.agentHeight);
    h.pod(s.maxClimb);
    h.pod(s.maxSlope);
    h.pod(s.cellSize);
    h.pod(s.cellHeight);
    h.pod(s.tileSize);
    h.pod(s.minRegionArea);
    h.pod(s.mergeRegionArea);
    h.pod(s.edgeMaxLength);
    h.pod(s.edgeMaxError);
    h.pod(s.vertsPerPoly);
    h.pod(s.detailSampleDistance);
    h.pod(s.detailSampleMaxError);
    h.pod(static_cast<uint8_t>(s.filterLedges));
    return h.value;
}

std::string NavMeshCacheFile::fileName(uint64_t hash) {
    // The name needs 8 + 16 + 4 characters and a terminator, 29 bytes. Leading zeros are kept, so
    // hash 0xff gives navmesh-00000000000000ff.bin.
    char buf[40];
    std::snprintf(buf, sizeof buf, "navmesh-%016llx.bin", static_cast<unsigned long long>(hash));
    return buf;
}

bool NavMeshCacheFile::read(const std::filesystem::path& file, uint64_t expectedHash, NavMeshTileSet& tiles,
                            std::string& error) {
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read: " + ec.message();
        return false;
    }
    // Refused before the buffer is allocated, since the size comes straight from the file system.
    if (size > MaxFileSize) {
        error = "file is implausibly large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::vector<uint8_t> in(static_cast<size_t>(size));
    {
        std::ifstream f(file, std::ios::binary);
        if (!f || !f.read(reinterpret_cast<char*>(in.data()), static_cast<std::streamsize>(in.size()))) {
            error = "cannot read the file";
            return false;
        }
    }

    // The checksum covers everything before it; check it first so no damaged byte is interpreted.
    if (in.size() < sizeof(Magic) + sizeof(uint64_t)) {
        error = "file is truncated";
        return false;
    }
    uint64_t stored = 0;
    // At least 16 bytes are present after the check above, so the subtraction cannot wrap.
    std::memcpy(&stored, in.data() + in.size() - sizeof stored, sizeof stored);
    Fnv64 sum;
    sum.bytes(in.data(), in.size() - sizeof stored);
    // Compared before the checksum so that a file of another kind is reported as such and not as
    // damaged.
    if (std::memcmp(in.data(), Magic, sizeof Magic) != 0) {
        error = "not a navigation mesh cache file";
        return false;
    }
    if (sum.value != stored) {
        error = "checksum mismatch (file is truncated or damaged)";
        return false;
    }

    Reader r(in);
    char magic[sizeof Magic];
    uint32_t version = 0, tileCount = 0;
    uint64_t hash = 0;
    NavMeshTileSet out;
    if (!r.bytes(magic, sizeof magic) || !r.pod(version) || !r.pod(hash)) {
        error = "file is truncated";
        return false;
    }
    if (version != FormatVersion) {
        error = "format version " + std::to_string(version) + ", expected " + std::to_string(FormatVersion);
        return false;
    }
    // The hash is stored in the file as well as in its name, so a renamed or copied file is still
    // refused.
    if (hash != expectedHash) {
        error = "made for another input";
        return false;
    }
    if (!r.pod(out.origin) || !r.pod(out.tileSize) || !r.pod(tileCount)) {
        error = "file is truncated";
        return false;
    }
    // Written as a negated comparison so that NaN is refused too. The count is limited by the
    // bytes left, at 12 per tile, before the resize below allocates: with 120 bytes left, 11 tiles
    // are refused.
    if (!(out.tileSize > 0.0f) || tileCount > r.remaining() / 12) {
        error = "header values are out of range";
        return false;
    }
    out.tiles.resize(tileCount);
    for (uint32_t i = 0; i < tileCount; ++i) {
        NavMeshTileSet::Tile& t = out.tiles[i];
        uint32_t bytes = 0;
        // The length is checked before the resize, which is why the result of the read below can
        // be ignored. The bytes left still include the checksum, so a wrong length may reach into
        // it here; the test after the loop catches that.
        if (!r.pod(t.x) || !r.pod(t.y) || !r.pod(bytes) || bytes > r.remaining()) {
            error = "tile " + std::to_string(i) + " is truncated";
            return false;
        }
        t.data.resize(bytes);
        r.bytes(t.data.data(), bytes);
        std::string why;
        if (!tileLooksValid(t.data, why)) {
            error = "tile " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    // Exactly the 8 checksum bytes must be left.
    if (r.remaining() != sizeof(uint64_t)) {
        error = "unexpected bytes after the last tile";
        return false;
    }
    // The caller's set is replaced only here, so a failed read leaves it untouched.
    tiles = std::move(out);
    return true;
}

bool NavMeshCacheFile::write(const std::filesystem::path& file, uint64_t hash, const NavMeshTileSet& tiles,
                             std::string& error) {
    Writer w;
    w.bytes(Magic, sizeof Magic);
    w.pod(FormatVersion);
    w.pod(hash);
    w.pod(tiles.origin);
    w.pod(tiles.tileSize);
    w.pod(static_cast<uint32_t>(tiles.tiles.size()));
    for (const auto& t : tiles.tiles) {
        w.pod(t.x);
        w.pod(t.y);
        w.pod(static_cast<uint32_t>(t.data.size()));
        w.bytes(t.data.data(), t.data.size());
    }
    // Taken over the finished image, so nothing but the checksum itself may be appended after
    // this.
    Fnv64 sum;
    sum.bytes(w.out.data(), w.out.size());
    w.pod(sum.value);

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The temporary file sits beside the target, so the rename stays within one directory and can
    // replace an older file in a single step.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename; Windows may refuse to rename a file
        // that is still open.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f ||
            !f.write(reinterpret_cast<const char*>(w.out.data()),
                     static_cast<std::streamsize>(w.out.size())) ||
            !f.flush()) {
            error = "cannot write " + temp.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot rename " + temp.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace engine
