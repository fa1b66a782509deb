// The record layer.
#include "user/src/tls/stream.h"

#include <cstring>

#include "base/math.h"
#include "crypto/sha256.h"

namespace kovra::tls {
namespace {

constexpr size_t HEADER_SIZE = 5;
constexpr size_t VERSION_OFFSET = 1;
constexpr size_t LENGTH_OFFSET = 3;
constexpr size_t MAX_PLAINTEXT = 16384;
constexpr size_t MAX_PROTECTED = MAX_PLAINTEXT + 2048; // RFC 5246, 6.2.3
constexpr size_t RECEIVE_SIZE = 8192;

// What is left of a record is moved to the front of the inbox only when the room behind it runs out, so it moves once
// for many records rather than after each.
constexpr size_t INBOX_SIZE = 256 * base::KIB;

constexpr size_t EXPLICIT_NONCE_SIZE = sizeof(uint64_t);
constexpr size_t TAG_SIZE = aes::BLOCK_SIZE;

constexpr uint8_t CLOSE_NOTIFY = 0;
constexpr uint8_t WARNING = 1;
constexpr uint8_t FATAL = 2;
constexpr size_t ALERT_SIZE = 2;

constexpr Protocol TOO_LARGE{"kayıt çok büyük", AlertCode::RecordOverflow};
constexpr Protocol AFTER_HANDSHAKE{"el sıkışmadan sonra beklenmeyen kayıt"};
constexpr size_t HELLO_REQUEST_SIZE = 4; // a message's header, and nothing in it

// Before the server has chosen its version, its records may carry any of the family's numbers (RFC 5246, E.1); from
// then on they carry the chosen one.
bool is_fitting_version(uint16_t version, bool agreed) {
    constexpr uint16_t FAMILY = VERSION_1_2 & 0xFF00;
    return agreed ? version == VERSION_1_2 : (version & 0xFF00) == FAMILY;
}

bool is_known(ContentType type) {
    return type >= ContentType::ChangeCipherSpec && type <= ContentType::ApplicationData;
}

base::Writer& put_header(base::Writer& out, ContentType type, size_t length) {
    return out.u8(std::to_underlying(type)).be<uint16_t>(VERSION_1_2).be<uint16_t>(length);
}

// An alert is a level, which makes no difference here beyond being one of the two, and a description: two bytes and
// no more (RFC 5246, 7.2).
Result<> expect_close_notify(base::Bytes alert) {
    if (alert.size() != ALERT_SIZE || (alert[0] != WARNING && alert[0] != FATAL))
        return std::unexpected(Protocol{"sunucunun uyarı kaydı bozuk", AlertCode::DecodeError});
    if (alert[1] != CLOSE_NOTIFY)
        return std::unexpected(Alert{alert[1]});
    return {};
}

} // namespace

std::vector<uint8_t> CipherState::seal(ContentType type, base::Bytes plaintext) {
    // Made at its whole size at once, and the text encrypted straight into it: a record is as large as 16 KiB, and
    // each copy of it costs as much as a good part of its encryption.
    std::vector<uint8_t> fragment(EXPLICIT_NONCE_SIZE + plaintext.size() + TAG_SIZE);
    base::store_be<uint64_t>(fragment, 0, seq_);

    const aes::Nonce nonce = nonce_of(fragment);
    const base::MutableBytes text = std::span(fragment).subspan(EXPLICIT_NONCE_SIZE, plaintext.size());
    base::copy(std::span(fragment).last(TAG_SIZE),
               gcm_.seal(nonce, additional_data(type, text.size()), plaintext, text));
    ++seq_;
    return fragment;
}

Result<base::MutableBytes> CipherState::open(ContentType type, base::MutableBytes fragment) {
    if (fragment.size() < EXPLICIT_NONCE_SIZE + TAG_SIZE)
        return std::unexpected(RecordIntegrity{});

    const aes::Nonce nonce = nonce_of(fragment);
    const base::MutableBytes text =
        fragment.subspan(EXPLICIT_NONCE_SIZE, fragment.size() - EXPLICIT_NONCE_SIZE - TAG_SIZE);
    if (!gcm_.open(nonce, additional_data(type, text.size()), text, fragment.last(TAG_SIZE)))
        return std::unexpected(RecordIntegrity{});
    ++seq_;
    return text;
}

aes::Nonce CipherState::nonce_of(base::Bytes fragment) const {
    aes::Nonce nonce;
    base::copy(nonce, iv_);
    base::copy(std::span(nonce).last(EXPLICIT_NONCE_SIZE), fragment.first(EXPLICIT_NONCE_SIZE));
    return nonce;
}

// The tag also covers the record's number, so that records cannot be dropped, repeated or swapped.
std::array<uint8_t, CipherState::AAD_SIZE> CipherState::additional_data(ContentType type, size_t length) const {
    std::array<uint8_t, AAD_SIZE> aad;
    base::Writer header;
    put_header(header.be<uint64_t>(seq_), type, length);
    base::copy(aad, header.bytes());
    return aad;
}

Result<> TlsStream::send_record(ContentType type, base::Bytes data) {
    for (size_t offset = 0; offset < data.size(); offset += MAX_PLAINTEXT) {
        const base::Bytes piece = data.subspan(offset, std::min(MAX_PLAINTEXT, data.size() - offset));
        const auto fragment = write_state_ ? write_state_->seal(type, piece) : std::vector(piece.begin(), piece.end());

        base::Writer record;
        TRY(tcp_.write_all(put_header(record, type, fragment.size()).put(fragment).bytes()));
    }
    return {};
}

Result<std::optional<Record>> TlsStream::recv_record() {
    const std::optional<View> record = TRY(next_record());
    if (!record)
        return std::nullopt;
    return Record{record->type, std::vector(record->plaintext.begin(), record->plaintext.end())};
}

Result<std::optional<TlsStream::View>> TlsStream::next_record() {
    // After close_notify, whatever else came is not read.
    const auto ended = [&]() -> Result<std::optional<View>> {
        if (!closed_cleanly_ && inbox_.size() > taken_)
            return std::unexpected(Protocol{"kayıt yarıda kesildi", AlertCode::DecodeError});
        return std::nullopt;
    };

    if (closed_ || !TRY(fill_inbox(HEADER_SIZE)))
        return ended();
    const base::MutableBytes unread = inbox_.span().subspan(taken_);
    if (!is_fitting_version(base::load_be<uint16_t>(unread, VERSION_OFFSET), version_agreed_))
        return std::unexpected(Protocol{"kaydın sürüm numarası geçersiz", AlertCode::ProtocolVersion});
    const size_t length = base::load_be<uint16_t>(unread, LENGTH_OFFSET);
    if (length > (read_state_ ? MAX_PROTECTED : MAX_PLAINTEXT))
        return std::unexpected(TOO_LARGE);
    if (!TRY(fill_inbox(HEADER_SIZE + length)))
        return ended();

    // The inbox may have moved while it filled.
    const base::MutableBytes whole = inbox_.span().subspan(taken_, HEADER_SIZE + length);
    View record{ContentType{whole.front()}, whole.subspan(HEADER_SIZE)};
    if (!is_known(record.type))
        return std::unexpected(Protocol{"bilinmeyen kayıt türü"});
    // Once the server's records are protected, it has no more reason to change its cipher.
    if (read_state_ && record.type == ContentType::ChangeCipherSpec)
        return std::unexpected(Protocol{"el sıkışmadan sonra ChangeCipherSpec geldi"});

    if (read_state_)
        record.plaintext = TRY(read_state_->open(record.type, record.plaintext));
    taken_ += whole.size();
    if (record.plaintext.size() > MAX_PLAINTEXT)
        return std::unexpected(TOO_LARGE);
    // Empty records of these types say nothing, and a server that sends them without end would hold the client.
    if (record.plaintext.empty() && record.type != ContentType::ApplicationData)
        return std::unexpected(Protocol{"sunucu boş kayıt gönderdi"});

    if (record.type != ContentType::Alert)
        return record;
    TRY(expect_close_notify(record.plaintext));
    closed_ = closed_cleanly_ = true;
    return std::nullopt;
}

Result<size_t> TlsStream::read(base::MutableBytes buffer) {
    auto count = read_plaintext(buffer);
    if (!count)
        end_with(count.error());
    return count;
}

Result<size_t> TlsStream::read_plaintext(base::MutableBytes buffer) {
    // An empty record must not be handed on: it would read as the end of the stream.
    while (plaintext_.empty()) {
        const std::optional<View> record = TRY(next_record());
        if (!record)
            return 0;
        if (record->type == ContentType::Handshake)
            TRY(take_hello_requests(record->plaintext));
        else if (record->type != ContentType::ApplicationData || hello_request_taken_ != 0)
            return std::unexpected(AFTER_HANDSHAKE);
        else
            plaintext_ = record->plaintext;
    }

    const size_t count = std::min(buffer.size(), plaintext_.size());
    base::copy(buffer, plaintext_.first(count));
    plaintext_ = plaintext_.subspan(count);
    return count;
}

Result<> TlsStream::take_hello_requests(base::Bytes messages) {
    for (const uint8_t byte : messages) {
        if (byte != 0)
            return std::unexpected(AFTER_HANDSHAKE);
        hello_request_taken_ = (hello_request_taken_ + 1) % HELLO_REQUEST_SIZE;
    }
    return {};
}

void TlsStream::end_with(const TlsError& error) {
    if (const auto alert = alert_for(error); alert && !closed_)
        static_cast<void>(send_record(ContentType::Alert, std::array{FATAL, std::to_underlying(*alert)}));
    closed_ = true;
}

// False when the connection ends first. Nothing that has not been read lies before `taken_`, so the inbox moves
// only what is left of the record being filled.
Result<bool> TlsStream::fill_inbox(size_t wanted) {
    while (inbox_.size() - taken_ < wanted && !closed_) {
        if (inbox_.spare().size() < RECEIVE_SIZE && taken_ > 0) {
            const size_t left = inbox_.size() - taken_;
            std::memmove(inbox_.data(), inbox_.data() + taken_, left);
            inbox_.truncate(left);
            taken_ = 0;
        }
        if (!inbox_.make_room(std::max(RECEIVE_SIZE, base::saturating_sub(INBOX_SIZE, inbox_.size()))))
            return std::unexpected(Io{Errno::NoMemory});
        const size_t count = TRY(tcp_.receive(inbox_.spare().first(RECEIVE_SIZE)));
        inbox_.extend(count);
        closed_ = count == 0;
    }
    return !closed_;
}

} // namespace kovra::tls
