// The second process the reliability tests need:
//   reliability_helper lock <database>
//       holds an exclusive SQLite transaction on <database>, says "locked" and keeps it until its
//       standard input closes;
//   reliability_helper crash <database> journal|wal <sql>
//       a writer about to crash: "journal" runs <sql> in a transaction it leaves open, with so small a
//       cache that the changes spill into the file beside a hot rollback journal; "wal" commits <sql>
//       to a write-ahead log that is never checkpointed. Then it says "written" and waits to be killed;
//       the test kills it (SIGKILL), so nothing is cleaned up;
//   reliability_helper serve <list file> <announced bytes> <sent bytes>
//       a loopback HTTP server: a path ending in ".lst" gets <list file>, any other path a body that
//       announces <announced bytes> and sends only <sent bytes>, after which it says "sent" and
//       waits to be killed. Its first line is the port.
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

namespace {

int lock(const char* database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(database, &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::cerr << "cannot lock " << database << ": " << sqlite3_errmsg(db) << '\n';
        return 1;
    }
    std::cout << "locked" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

int crash(const char* database, const std::string& mode, const char* sql)
{
    sqlite3* db = nullptr;
    const std::string setup = mode == "wal" ? "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                            : "PRAGMA journal_mode=DELETE; PRAGMA cache_size=10; BEGIN;";
    if (sqlite3_open(database, &db) != SQLITE_OK ||
        sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::cerr << "cannot write " << database << ": " << sqlite3_errmsg(db) << '\n';
        return 1;
    }
    std::cout << "written" << std::endl;
    for (;;)
        ::pause();
}

std::mutex output;

bool sendAll(int socket, const std::string& data)
{
    for (size_t at = 0; at < data.size();) {
        const ssize_t sent = ::send(socket, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += size_t(sent);
    }
    return true;
}

void answer(int socket, const std::string& list, long long announced, long long sentBytes)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        const size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            pending.append(buffer, size_t(got));
            continue;
        }
        const std::string head = pending.substr(0, end);
        pending.erase(0, end + 4);
        const size_t space = head.find(' ');
        const std::string target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".lst") == 0) {
            if (!sendAll(socket,
                         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(list.size()) + "\r\n\r\n" + list))
                break;
            continue;
        }
        sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" +
                            std::string(size_t(sentBytes), 'x'));
        {
            std::lock_guard<std::mutex> guard(output);
            std::cout << "sent" << std::endl;
        }
        // The rest never comes: the test kills this process.
        for (;;)
            ::pause();
    }
    ::close(socket);
}

int serve(const char* listFile, long long announced, long long sentBytes)
{
    std::ifstream in(listFile, std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 8) != 0 || ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("serve");
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(output);
        std::cout << ntohs(address.sin_port) << std::endl;
    }
    for (;;) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0)
            return 1;
        std::thread(answer, client, list, announced, sentBytes).detach();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "lock" && argc == 3)
        return lock(argv[2]);
    if (mode == "crash" && argc == 5)
        return crash(argv[2], argv[3], argv[4]);
    if (mode == "serve" && argc == 5)
        return serve(argv[2], std::atoll(argv[3]), std::atoll(argv[4]));
    std::cerr << "usage: reliability_helper lock <database> | crash <database> journal|wal <sql> | serve <list file> "
                 "<announced> <sent>\n";
    return 2;
}
