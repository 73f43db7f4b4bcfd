#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

// The SHA-256 of bytes given a piece at a time, computed by the system's crypto library, which
// uses the processor's own SHA instructions where there are some: a copy of 100 MB is hashed in
// a tenth of a second rather than half of one.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView bytes);
    // The digest, in lower-case hexadecimal, of every byte given; ends the hash.
    QString hexResult();

    // The lower-case hexadecimal SHA-256 of bytes.
    static QString hexOf(QByteArrayView bytes);

private:
    struct Free
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};
