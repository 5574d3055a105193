// Reading and writing a drawing of ten triangles, in memory and through
// files, and the reader on a megabyte of junk of several kinds: it must
// refuse early, or read through in time proportional to what it reads.

#include <cstdio>
#include <random>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "drawingfile/drawingfile.h"
#include "scratchfolder.h"

namespace
{
drawing::Drawing TenTriangles()
{
    drawing::Drawing drawing;
    drawing.background = {50, 50, 200};
    for (int i = 0; i < drawing::kMaxTriangles; ++i)
    {
        drawing::TriangleData triangle;
        triangle.name = "Triangle_" + std::to_string(i + 1);
        triangle.corners = {{{-240 + 40 * i, -200}, {-100 + 30 * i, 180}, {120, -150 + 25 * i}}};
        triangle.colour = {(i * 70) % 256, (i * 130 + 60) % 256, (i * 40 + 120) % 256};
        triangle.thickness = 1 + i;
        drawing.triangles.push_back(triangle);
    }
    return drawing;
}

// The same with every name as long as allowed, in two-byte characters: the
// largest drawing that the reader accepts, short of extra white space.
drawing::Drawing TenLongestNames()
{
    drawing::Drawing drawing = TenTriangles();
    for (drawing::TriangleData& triangle : drawing.triangles)
    {
        triangle.name.clear();
        for (int i = 0; i < drawingfile::kMaxNameLength; ++i)
            triangle.name += "\xC3\xA9";
    }
    return drawing;
}

std::string Text(const drawing::Drawing& drawing)
{
    std::ostringstream out;
    drawingfile::Write(out, drawing);
    return out.str();
}

std::string TenTrianglesText()
{
    return Text(TenTriangles());
}

// A scratch folder for the file benchmarks, removed at the end.
const ScratchFolder& Scratch()
{
    static const ScratchFolder folder{"kavoru-bench"};
    return folder;
}

void Write(benchmark::State& state)
{
    const drawing::Drawing drawing = TenTriangles();
    for (auto _ : state)
    {
        std::ostringstream out;
        benchmark::DoNotOptimize(drawingfile::Write(out, drawing));
    }
}

void ReadText(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        std::istringstream in(text);
        drawing::Drawing drawing;
        if (!drawingfile::Read(in, drawing))
            state.SkipWithError("the drawing did not read back");
        benchmark::DoNotOptimize(drawing);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Read(benchmark::State& state)
{
    ReadText(state, TenTrianglesText());
}

void ReadLongestNames(benchmark::State& state)
{
    ReadText(state, Text(TenLongestNames()));
}

// Save flushes the file and its folder to disk, so this is mostly the disk.
void Save(benchmark::State& state)
{
    const drawing::Drawing drawing = TenTriangles();
    const std::string path = (Scratch() / "dix.tri").string();
    for (auto _ : state)
    {
        if (!drawingfile::Save(path, drawing))
            state.SkipWithError("the drawing could not be saved");
    }
}

void Load(benchmark::State& state)
{
    const std::string path = (Scratch() / "dix-load.tri").string();
    if (!drawingfile::Save(path, TenTriangles()))
        state.SkipWithError("the drawing could not be saved");
    for (auto _ : state)
    {
        drawing::Drawing drawing;
        if (!drawingfile::Load(path, drawing))
            state.SkipWithError("the drawing did not load");
        benchmark::DoNotOptimize(drawing);
    }
}

constexpr std::size_t kJunkSize = 1 << 20;

enum class Junk
{
    RandomBytes, // refused at once
    Spaces,      // white space to the end: read up to the bound on a
                 // file's size, which it reaches (Load refuses it from its
                 // size alone)
    LongName,    // a valid start, then a name that runs to the end: refused
                 // once it is longer than any name allowed
    LongNumber,  // a valid start, then digits: refused once the value overflows
};

std::string MakeJunk(Junk kind)
{
    std::string text;
    switch (kind)
    {
    case Junk::RandomBytes:
    {
        std::mt19937 random(20240501);
        text.resize(kJunkSize);
        for (char& c : text)
            c = static_cast<char>(random());
        return text;
    }
    case Junk::Spaces:
        return std::string(kJunkSize, ' ');
    case Junk::LongName:
        text = "1\n50 50 200\n\n";
        return text + std::string(kJunkSize - text.size(), 'x');
    case Junk::LongNumber:
        text = "1\n50 50 200\n\nT\n";
        return text + std::string(kJunkSize - text.size(), '7');
    }
    return text;
}

// Reads a string in place, so that no copy of the megabyte is timed, and
// tells how far the reader went into it.
class StringView : public std::streambuf
{
public:
    explicit StringView(const std::string& text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
    std::size_t Consumed() const { return static_cast<std::size_t>(gptr() - eback()); }
};

// MB/s over the whole megabyte, and how far the reader went into it.
void ReadJunk(benchmark::State& state, Junk kind)
{
    const std::string text = MakeJunk(kind);
    std::size_t consumed = 0;
    for (auto _ : state)
    {
        StringView view(text);
        std::istream in(&view);
        drawing::Drawing drawing;
        if (drawingfile::Read(in, drawing))
            state.SkipWithError("junk was read as a drawing");
        consumed = view.Consumed();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes_read"] = static_cast<double>(consumed);
}

// The same through a file, as Open does.
void LoadJunk(benchmark::State& state, Junk kind)
{
    const std::string path = (Scratch() / "junk.tri").string();
    {
        const std::string text = MakeJunk(kind);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
            std::fclose(file) != 0)
        {
            state.SkipWithError("cannot write the junk file");
            return;
        }
    }
    for (auto _ : state)
    {
        drawing::Drawing drawing;
        if (drawingfile::Load(path, drawing) != safefile::Problem::Malformed)
            state.SkipWithError("junk was not refused as malformed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJunkSize));
}

void RegisterAll()
{
    benchmark::RegisterBenchmark("ten_triangles/write", Write)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ten_triangles/read", Read)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ten_longest_names/read", ReadLongestNames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ten_triangles/save", Save)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("ten_triangles/load", Load)->Unit(benchmark::kMicrosecond)->UseRealTime();
    const std::pair<const char*, Junk> kinds[] = {{"random_bytes", Junk::RandomBytes},
                                                  {"spaces", Junk::Spaces},
                                                  {"long_name", Junk::LongName},
                                                  {"long_number", Junk::LongNumber}};
    for (const auto& [name, kind] : kinds)
    {
        benchmark::RegisterBenchmark((std::string("junk_1MB/read/") + name).c_str(), ReadJunk, kind)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("junk_1MB/load/") + name).c_str(), LoadJunk, kind)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
