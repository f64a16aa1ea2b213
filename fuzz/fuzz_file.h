// The fuzzer's input as a file, for the code under test that reads a path
// (the trace reader reads its file a piece at a time): one file per process,
// in memory where /dev/shm is there, written anew for each input and
// removed when the process ends.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace fuzz {

class InputFile {
public:
    InputFile() {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
        path_ = std::string(dir) + "/zarn-fuzz-" + std::to_string(getpid()) + ".jsonl";
    }
    ~InputFile() { unlink(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Writes `data` as the whole file; its path.
    const std::string& Write(const uint8_t* data, size_t size) {
        FILE* file = fopen(path_.c_str(), "wb");
        if (!file || (size && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
            fprintf(stderr, "fuzz: cannot write %s\n", path_.c_str());
            abort();
        }
        return path_;
    }

private:
    std::string path_;
};

}  // namespace fuzz
