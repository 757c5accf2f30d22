#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cstdio>
#include <utility>

#include "sqlite_storage.h"
#include "support/running_server.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace sync_test;
using nlohmann::json;

// A throwaway self-signed certificate for 127.0.0.1, written as PEM files.
tallyfern::sync::TlsFiles make_certificate(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());

    tallyfern::sync::TlsFiles files{(dir / "cert.pem").string(), (dir / "key.pem").string()};
    FILE* out = std::fopen(files.certificate_chain.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(files.private_key.c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

// One exchange over TLS, trusting only the given certificate.
HttpReply tls_sync(std::uint16_t port, const std::string& trusted, std::string_view token,
                   std::string body) {
    net::io_context io;
    net::ssl::context tls{net::ssl::context::tls_client};
    tls.load_verify_file(trusted);
    tls.set_verify_mode(net::ssl::verify_peer);
    beast::ssl_stream<net::ip::tcp::socket> stream{io, tls};
    stream.next_layer().connect({net::ip::make_address("127.0.0.1"), port});
    stream.handshake(net::ssl::stream_base::client);
    http::request<http::string_body> req{http::verb::post, "/sync", 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    req.set(http::field::authorization, "Bearer " + std::string(token));
    req.body() = std::move(body);
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return {static_cast<int>(res.result_int()), res.body()};
}

TEST(ServerTls, SyncsOverTlsAndRefusesPlainHttpOnThatPort) {
    TempDir certs;
    tallyfern::sync::ServerOptions options = loopback_options();
    options.tls = make_certificate(certs.path());
    RunningServer server(options);
    std::string token = server.token();

    HttpReply reply =
        tls_sync(server.port(), options.tls->certificate_chain, token,
                 sync_body(std::nullopt, json::array({change(stamp(1700000000000, 0))})));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(position_of(reply.json()["cursor"]), 1);

    HttpReply plain =
        HttpConnection(server.port()).sync(token, sync_body(std::nullopt, json::array()));
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(server.stored_stamps(token).size(), 1u);
}

TEST(ServerStart, RefusesUnsafeOrBrokenSetupsBeforeListening) {
    TempDir dir;
    tallyfern::sync::SqliteStorage storage((dir.path() / "s.db").string());
    auto start = [&](tallyfern::sync::ServerOptions options) {
        tallyfern::sync::HttpServer server(storage, std::move(options));
        return server.start();
    };
    tallyfern::sync::ServerOptions exposed = loopback_options();
    exposed.listen = "0.0.0.0";  // refused before any socket is opened
    EXPECT_THROW(start(exposed), std::runtime_error);

    tallyfern::sync::ServerOptions missing_cert = loopback_options();
    missing_cert.tls = tallyfern::sync::TlsFiles{(dir.path() / "none.pem").string(),
                                                 (dir.path() / "none.key").string()};
    EXPECT_THROW(start(missing_cert), std::runtime_error);

    tallyfern::sync::ServerOptions not_an_address = loopback_options();
    not_an_address.listen = "sync.example";
    EXPECT_THROW(start(not_an_address), std::runtime_error);
}

}  // namespace
