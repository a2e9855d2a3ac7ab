#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

// The floor of a download job on libcurl: download_floor's job (every URL of a list, N requests
// in flight, 6 unless given, each reply written to a file below DIR at the URL's path when it
// has finished, or as its parts arrive with --stream) carried by one libcurl multi handle on one
// thread, with connections reused as curl's own --parallel does. Nothing else: no checks, no
// sync, no progress. Measured beside download_floor against curl on the same lists.
//
//   download_floor_curl [--ca FILE] [--stream] URLFILE DIR [CONCURRENCY]     (lines: URL [anything])

namespace {

struct Transfer {
    std::string url;
    std::string path;
    std::string body;             // the whole reply, written when it has finished
    std::FILE *file = nullptr;    // with --stream
    bool writeFailed = false;
};

size_t takeData(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (transfer->file) {
        if (std::fwrite(data, 1, bytes, transfer->file) != bytes)
            transfer->writeFailed = true;
    } else {
        transfer->body.append(data, bytes);
    }
    return bytes;
}

class Floor {
public:
    Floor(std::deque<std::string> urls, std::string folder, std::string ca, bool stream)
        : m_urls(std::move(urls)), m_folder(std::move(folder)), m_ca(std::move(ca)), m_stream(stream),
          m_multi(curl_multi_init())
    {
        // One connection pool for every transfer, as curl --parallel keeps.
        curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 64L);
    }
    ~Floor() { curl_multi_cleanup(m_multi); }

    int run(int concurrency)
    {
        for (int i = 0; i < concurrency; ++i)
            next();
        int running = 0;
        do {
            if (curl_multi_perform(m_multi, &running) != CURLM_OK)
                return ++m_failures;
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    finished(message->easy_handle, message->data.result);
            }
            if (running == 0 && m_urls.empty())
                break;
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        } while (true);
        return m_failures;
    }

private:
    void next()
    {
        if (m_urls.empty())
            return;
        auto transfer = std::make_unique<Transfer>();
        transfer->url = std::move(m_urls.front());
        m_urls.pop_front();
        transfer->path = pathOf(transfer->url);
        if (m_stream) {
            transfer->file = std::fopen(transfer->path.c_str(), "wb");
            if (!transfer->file)
                transfer->writeFailed = true;
        }
        CURL *easy = m_idle.empty() ? curl_easy_init() : m_idle.back();
        if (!m_idle.empty())
            m_idle.pop_back();
        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &takeData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        // The buffer curl's own tool reads with: fewer reads and fewer hand-overs per body.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 100L * 1024);
        if (!m_ca.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, m_ca.c_str());
        curl_multi_add_handle(m_multi, easy);
        transfer.release();
    }

    void finished(CURL *easy, CURLcode result)
    {
        Transfer *raw = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
        std::unique_ptr<Transfer> transfer(raw);
        curl_multi_remove_handle(m_multi, easy);
        m_idle.push_back(easy); // its connection stays in the multi handle's pool
        bool written = !transfer->writeFailed;
        if (transfer->file) {
            written = std::fclose(transfer->file) == 0 && written;
        } else if (result == CURLE_OK) {
            std::FILE *file = std::fopen(transfer->path.c_str(), "wb");
            written = file && std::fwrite(transfer->body.data(), 1, transfer->body.size(), file) ==
                                  transfer->body.size();
            written = file && std::fclose(file) == 0 && written;
        }
        if (result != CURLE_OK || !written) {
            std::cerr << "failed: " << transfer->url << ' ' << curl_easy_strerror(result) << '\n';
            ++m_failures;
        }
        next();
    }

    // The URL's path below the folder; its folders made once each.
    std::string pathOf(const std::string &url)
    {
        const size_t scheme = url.find("://");
        const size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        std::string path = m_folder + (slash == std::string::npos ? "/" : url.substr(slash));
        const size_t query = path.find_first_of("?#");
        if (query != std::string::npos)
            path.resize(query);
        for (size_t at = m_folder.size() + 1; (at = path.find('/', at)) != std::string::npos; ++at) {
            const std::string parent = path.substr(0, at);
            if (m_folders.insert(parent).second)
                mkdir(parent.c_str(), 0755);
        }
        return path;
    }

    std::deque<std::string> m_urls;
    std::string m_folder;
    std::string m_ca;
    bool m_stream;
    CURLM *m_multi;
    std::vector<CURL *> m_idle;
    std::set<std::string> m_folders;
    int m_failures = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string ca;
    bool stream = false;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ca" && i + 1 < args.size())
            ca = args[++i];
        else if (args[i] == "--stream")
            stream = true;
        else
            rest.push_back(args[i]);
    }
    if (rest.size() < 2) {
        std::cerr << "usage: download_floor_curl [--ca FILE] [--stream] URLFILE DIR [CONCURRENCY]\n";
        return 2;
    }
    std::ifstream list(rest[0]);
    if (!list) {
        std::cerr << "Cannot open " << rest[0] << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::deque<std::string> urls;
    for (std::string line; std::getline(list, line);) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos)
            continue;
        urls.push_back(line.substr(start, line.find_first_of(" \t\r", start) - start));
    }
    std::string folder = rest[1];
    if (char *absolute = realpath(folder.c_str(), nullptr)) {
        folder = absolute;
        std::free(absolute);
    }
    const size_t count = urls.size();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int failures = 0;
    {
        Floor floor(std::move(urls), folder, ca, stream);
        failures = floor.run(rest.size() > 2 ? std::max(1, std::stoi(rest[2])) : 6);
    }
    curl_global_cleanup();
    std::cout << count << " files, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
