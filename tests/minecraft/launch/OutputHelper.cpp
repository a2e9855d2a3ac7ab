// A child process for the launch tests. Each argument is one command, run in order:
//   out:TEXT, err:TEXT   write TEXT to standard output or error (escapes \n \r \t \\ \xHH)
//   wait                 read one line from standard input
//   fill:COUNT:CHAR      write CHAR COUNT times to standard output, no line feed
//   binary:COUNT         write COUNT pseudo-random bytes, every byte value included
//   exit:CODE            end with that exit code
//   crash                end on a segmentation fault, without a core file
//   sleep                wait until killed
// Without exit, crash or sleep it ends with code 0. Writes go straight to the descriptors, so
// every command's output leaves the process before the next command runs.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written <= 0)
            std::_Exit(90);
        data.remove_prefix(std::size_t(written));
    }
}

std::string unescape(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const char code = text[++i];
        if (code == 'n')
            result += '\n';
        else if (code == 'r')
            result += '\r';
        else if (code == 't')
            result += '\t';
        else if (code == 'x' && i + 2 < text.size()) {
            result += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            result += code;
    }
    return result;
}

void waitForLine()
{
    char c = 0;
    while (::read(0, &c, 1) == 1 && c != '\n') {
    }
}

void fill(std::string_view spec)
{
    const std::size_t colon = spec.find(':');
    std::size_t count = std::stoul(std::string(spec.substr(0, colon)));
    const std::string chunk(4096, spec.at(colon + 1));
    while (count > 0) {
        const std::size_t n = std::min(count, chunk.size());
        writeAll(1, std::string_view(chunk).substr(0, n));
        count -= n;
    }
}

void binary(std::size_t count)
{
    std::string data(count, '\0');
    unsigned state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = char(i < 256 ? i : state >> 16);
    }
    writeAll(1, data);
}

[[noreturn]] void crash()
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::_Exit(91);
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view command = argv[i];
        if (command.starts_with("out:"))
            writeAll(1, unescape(command.substr(4)));
        else if (command.starts_with("err:"))
            writeAll(2, unescape(command.substr(4)));
        else if (command == "wait")
            waitForLine();
        else if (command.starts_with("fill:"))
            fill(command.substr(5));
        else if (command.starts_with("binary:"))
            binary(std::stoul(std::string(command.substr(7))));
        else if (command.starts_with("exit:"))
            std::_Exit(std::atoi(std::string(command.substr(5)).c_str()));
        else if (command == "crash")
            crash();
        else if (command == "sleep")
            for (;;)
                ::pause();
        else
            return 92;
    }
    return 0;
}
