#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

struct evp_md_ctx_st;

namespace teilomat {

// One SHA-256 stream, computed by OpenSSL (which uses the processor's SHA
// instructions where there are any; Qt's own hash is ten times slower here).
class Sha256 {
public:
    static constexpr int DigestBytes = 32;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Raises Error when OpenSSL fails, which it does only without memory.
    void add(const char* data, std::int64_t bytes);
    // The digest of everything added (32 bytes); the stream starts anew.
    QByteArray finish();

    static QByteArray of(QByteArrayView data);

private:
    void start();

    evp_md_ctx_st* context_;
};

} // namespace teilomat
