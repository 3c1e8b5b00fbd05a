/*
 * Steps the playback reader and a second scanner through one input together, checking after each
 * read that both agree, that the scene's GL calls balance and that the panel texts match an
 * oracle. CheckSimInput drives the loop; the string helpers return an empty string for success,
 * and the first message ends the run. The reader works on the globals g_pSimFile and g_simFrame
 * and the scene draws into a shared recorder, so inputs have to be checked one at a time.
 */
#include "SimInputCheck.h"

#include <cstdio>
#include <cstring>

#include "GLRecorder.h"
#include "panels/InformationTexts.h"
#include "playback/RecordScanner.h"
#include "playback/SimFrame.h"
#include "scene/Scene.h"
#include "support/PanelTextOracle.h"

namespace reliability {
namespace {

// A scene draw costs as much as a hundred reads: the first records, every 64th and the last one
// are drawn, every record is read and formatted.
constexpr int kDrawnReads = 8;
// A full run of 1024 reads draws 24 times: reads 1 to 8, then 64, 128 and so on up to 1024.
constexpr int kDrawEvery = 64;

bool WriteSimFileBytes(const unsigned char* data, std::size_t size) {
    FILE* f = std::fopen(kSimFileName, "wb");
    if (f == nullptr) return false;
    // An empty input skips fwrite and leaves an empty file. fclose runs even after a short write,
    // and its result counts because buffered bytes may fail to reach the file only then.
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

bool SameRecord(const SimFrame& a, const SimFrame& b) {
    // Bitwise: a NaN read again is still the same record.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Draws the current record as a frame does, with nothing stored, and checks the calls balance.
std::string CheckScene(std::size_t* vertexCount) {
    glrec::Recorder& gl = glrec::Gl();
    // Clears the counts of the draw before; errors, depth and vertices are still counted with
    // storing off.
    gl.Reset();
    gl.SetStoring(false);
    DrawScene();
    if (gl.ErrorCount() != 0)
        return "the scene made " + std::to_string(gl.ErrorCount()) + " calls GL would reject";
    // An extra pop is already an error above, so this catches a push without its pop.
    if (gl.StackDepth() != 1)
        return "the scene left the matrix stack " + std::to_string(gl.StackDepth()) + " deep";
    if (gl.FlushCount() != 1) return "the scene did not flush once";
    // The solids are the same whatever the record holds; only where they stand changes.
    if (*vertexCount == 0) *vertexCount = gl.VertexCount();
    if (gl.VertexCount() != *vertexCount) return "the scene drew a different number of vertices";
    return {};
}

std::string CheckPanelTexts() {
    const std::vector<FieldWrite> writes = InformationFieldWrites(g_simFrame);
    const std::vector<ExpectedField> expected = ExpectedPanelTexts(g_simFrame);
    if (writes.size() != expected.size()) return "the panel wrote the wrong number of fields";
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].id != expected[i].id)
            return "field " + std::to_string(writes[i].id) + " written out of order";
        if (writes[i].text != expected[i].text)
            return "field " + std::to_string(writes[i].id) + " shows \"" + writes[i].text +
                   "\" instead of \"" + expected[i].text + "\"";
    }
    return {};
}

}  // namespace

SimInputResult CheckSimInput(const unsigned char* data, std::size_t size) {
    SimInputResult result;
    if (!WriteSimFileBytes(data, size)) {
        result.failure = "cannot write gl.dat";
        return result;
    }
    // Both this record and scanned start zeroed, so values left from an earlier input cannot show
    // up as a difference between them.
    g_simFrame = {};
    OpenSimFile();
    if (g_pSimFile == nullptr) {
        result.failure = "a readable gl.dat did not open: " + SimFileOpenErrorMessage();
        return result;
    }
    std::size_t vertexCount = 0;
    // The index's scanner reads the same bytes alongside: the same reads, the same records.
    ScanInput bytes(reinterpret_cast<const char*>(data), size);
    RecordScanner scanner(bytes);
    SimFrame scanned = {};
    double scannedTime = 0;
    while (result.reads < kMaxReadsPerInput && result.failure.empty()) {
        const long before = std::ftell(g_pSimFile);
        const SimFrame previous = g_simFrame;
        ReadSimFrame();
        ++result.reads;
        const long after = std::ftell(g_pSimFile);
        const ScannedRead read = scanner.Next();
        scanner.Accept();
        scanner.ConvertInto(scanned, scannedTime);
        // Both readers must stop at the same offset, agree on whether the end was hit, and hold
        // the same bits.
        if (read.next != after || read.ranOut != (std::feof(g_pSimFile) != 0) ||
            !SameRecord(scanned, g_simFrame)) {
            result.failure = "the record scanner read otherwise: to " + std::to_string(read.next) +
                             " against " + std::to_string(after);
            break;
        }
        const bool last = after == before || result.reads == kMaxReadsPerInput;
        if (result.reads <= kDrawnReads || result.reads % kDrawEvery == 0 || last)
            result.failure = CheckScene(&vertexCount);
        if (result.failure.empty()) result.failure = CheckPanelTexts();
        if (!result.failure.empty()) break;
        if (after < before) {
            result.failure = "the stream went backwards";
        } else if (after == before) {
            // An empty input ends here on read 1, with before and after both 0.
            if (!SameRecord(previous, g_simFrame))
                result.failure = "a read that took nothing from the file changed the record";
            break;
        }
    }
    // The loop leaves by break, not return, so the stream is closed after a failure too.
    CloseSimFile();
    if (g_pSimFile != nullptr && result.failure.empty()) result.failure = "the stream stayed open";
    if (!result.failure.empty())
        result.failure = "read " + std::to_string(result.reads) + ": " + result.failure;
    return result;
}

}  // namespace reliability
