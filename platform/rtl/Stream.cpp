/*
 * Moves bytes, numbers and strings between the program and memory or files, with numbers stored
 * low byte first whatever the host's order. The typed reads and writes of TStream all end in
 * ReadBuffer and WriteBuffer, which call the stream's own Read and Write until the whole count is
 * done or raise an error. TMemoryStream works on a vector and a position, TFileStream on a file
 * descriptor that it opens and closes. StreamHoldsCount lets a reader test a stored count against
 * the bytes left before using it.
 */
#include "platform/rtl/Stream.h"
#include "platform/rtl/StreamBounds.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ResString.h"

namespace {
VORLANE_RESOURCESTRING(SMemoryStreamError, "Out of memory while expanding memory stream");
VORLANE_RESOURCESTRING(SOSError, "System Error.  Code: %d.\n%s");

// Copies are done in pieces so that a bogus length read from a damaged file
// fails at the end of the data instead of allocating the whole length first.
constexpr int64_t copyChunk = 1 << 20;

// Builds the value from the highest byte down by shifting, so the host's byte order plays no part:
// the bytes 34 12 give 0x12, then 0x1234. The work is done in the unsigned type, and the last cast
// brings the sign back.
template <class T>
T readLittleEndian(TStream& stream)
{
    uint8_t bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof(T));
    std::make_unsigned_t<T> value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
    return static_cast<T>(value);
}

template <class T>
void writeLittleEndian(TStream& stream, T value)
{
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<uint8_t>(bits & 0xFF);
        bits = static_cast<std::make_unsigned_t<T>>(bits >> 8);
    }
    stream.WriteBuffer(bytes, sizeof(T));
}

String osErrorText(int error)
{
    return String::fromLocal8Bit(std::generic_category().message(error));
}

// Rounds x (0 <= x < 2^64) to nearest, ties to even; sets carry when the
// result would be 2^64.
uint64_t roundMantissa(long double x, bool& carry)
{
    const long double whole = std::floor(x);
    const long double fraction = x - whole;
    auto result = static_cast<uint64_t>(whole);
    carry = false;
    if (fraction > 0.5L || (fraction == 0.5L && (result & 1) != 0)) {
        // The increment below then wraps to 0, and carry tells the caller to use 2^63 with the
        // exponent one higher.
        if (result == std::numeric_limits<uint64_t>::max())
            carry = true;
        ++result;
    }
    return result;
}
}  // namespace

// Writes the x87 80-bit form: eight mantissa bytes, low byte first, with an explicit top bit, then
// a 15-bit exponent biased by 16383 with the sign above it. For 1.0, frexp gives 0.5 and e = 1, so
// the exponent is 0x3FFF and the mantissa 2^63, stored as seven 00 bytes, then 80, FF, 3F. The
// sign comes from signbit, so -0.0 keeps it.
void ExtendedToBytes(long double Value, uint8_t (&Bytes)[10])
{
    constexpr uint64_t integerBit = uint64_t{1} << 63;
    const bool negative = std::signbit(Value);
    uint64_t mantissa = 0;
    int exponent = 0;  // the biased 15-bit field
    if (std::isnan(Value)) {
        exponent = 0x7FFF;
        mantissa = integerBit | (integerBit >> 1);
    } else if (std::isinf(Value)) {
        exponent = 0x7FFF;
        mantissa = integerBit;
    } else if (Value != 0) {
        int e = 0;
        const long double fraction = std::frexp(std::fabs(Value), &e);  // [0.5, 1)
        exponent = e - 1 + 16383;
        bool carry = false;
        if (exponent <= 0) {
            // Below the normal range: the stored exponent is 0 and the
            // mantissa scale is fixed at 2^-16445.
            mantissa = roundMantissa(std::ldexp(std::fabs(Value), 16382 + 63), carry);
            // Rounding can lift the largest of these values to 2^63, which is the smallest normal
            // number and needs exponent 1.
            exponent = (mantissa & integerBit) != 0 ? 1 : 0;
        } else {
            mantissa = roundMantissa(std::ldexp(fraction, 64), carry);
            if (carry) {
                mantissa = integerBit;
                ++exponent;
            }
        }
        if (exponent >= 0x7FFF) {
            exponent = 0x7FFF;
            mantissa = integerBit;
        }
    }
    for (int i = 0; i < 8; ++i)
        Bytes[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    const unsigned top = (negative ? 0x8000u : 0u) | static_cast<unsigned>(exponent);
    Bytes[8] = static_cast<uint8_t>(top & 0xFF);
    Bytes[9] = static_cast<uint8_t>(top >> 8);
}

long double BytesToExtended(const uint8_t (&Bytes)[10])
{
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | Bytes[i];
    const unsigned top = Bytes[8] | (unsigned{Bytes[9]} << 8);
    const bool negative = (top & 0x8000u) != 0;
    const int exponent = static_cast<int>(top & 0x7FFFu);
    long double result;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit top bit, so infinity is recognised with or without it.
        result = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                      : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // The mantissa counts units of 2^-63, hence the extra 63; exponent 0 uses the scale of
        // exponent 1, matching ExtendedToBytes. For 1.0 this is 2^63 scaled by 2^-63.
        result = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    }
    return negative ? -result : result;
}

// TStream ---------------------------------------------------------------

int64_t TStream::Size()
{
    // The end position is the size; the old position is put back afterwards, so a caller may ask
    // in the middle of reading.
    const int64_t position = Seek(0, soCurrent);
    const int64_t result = Seek(0, soEnd);
    Seek(position, soBeginning);
    return result;
}

void TStream::SetSize(int64_t)
{
}

// Read may deliver less than asked, so this goes on until Count bytes have come. On an early end
// it raises EReadError with the earlier pieces already in Buffer and the position moved; a Count
// of zero or less does nothing.
void TStream::ReadBuffer(void* Buffer, int64_t Count)
{
    auto* out = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        const int64_t n = Read(out, Count);
        if (n <= 0)
            throw EReadError(LoadResString(RtlConsts::SReadError));
        out += n;
        Count -= n;
    }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count)
{
    const auto* in = static_cast<const uint8_t*>(Buffer);
    while (Count > 0) {
        const int64_t n = Write(in, Count);
        if (n <= 0)
            throw EWriteError(LoadResString(RtlConsts::SWriteError));
        in += n;
        Count -= n;
    }
}

// A Count of 0 means the whole source from its start, not nothing, so a caller with a computed
// length must handle zero itself. A positive count copies from the source's current position, and
// a negative one copies nothing. If the source ends early, EReadError is raised with the pieces
// before it already written.
int64_t TStream::CopyFrom(TStream* Source, int64_t Count)
{
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    if (Count <= 0)
        return 0;
    const int64_t result = Count;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(Count, copyChunk)));
    while (Count > 0) {
        const int64_t n = std::min(Count, static_cast<int64_t>(buffer.size()));
        Source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        Count -= n;
    }
    return result;
}

uint8_t TStream::ReadByte() { return readLittleEndian<uint8_t>(*this); }
uint16_t TStream::ReadWord() { return readLittleEndian<uint16_t>(*this); }
int16_t TStream::ReadSmallInt() { return readLittleEndian<int16_t>(*this); }
uint32_t TStream::ReadDWord() { return readLittleEndian<uint32_t>(*this); }
int32_t TStream::ReadInteger() { return readLittleEndian<int32_t>(*this); }
uint32_t TStream::ReadCardinal() { return readLittleEndian<uint32_t>(*this); }
int64_t TStream::ReadInt64() { return readLittleEndian<int64_t>(*this); }
float TStream::ReadSingle() { return std::bit_cast<float>(readLittleEndian<uint32_t>(*this)); }
double TStream::ReadDouble() { return std::bit_cast<double>(readLittleEndian<uint64_t>(*this)); }

long double TStream::ReadExtended()
{
    uint8_t bytes[10];
    ReadBuffer(bytes, sizeof bytes);
    return BytesToExtended(bytes);
}

AnsiString TStream::ReadAnsiString()
{
    const int32_t length = ReadInteger();
    if (length < 0)
        throw EReadError(LoadResString(RtlConsts::SReadError));
    return ReadBytes(length);
}

AnsiString TStream::ReadBytes(int64_t Count)
{
    AnsiString result;
    if (Count <= 0)
        return result;
    // Refused before anything is read. ReadWideString relies on this limit too, as it keeps the
    // int index 2 * i there from overflowing.
    if (Count > static_cast<int64_t>(INT_MAX))
        throw EReadError(LoadResString(RtlConsts::SReadError));
    while (result.size() < Count) {
        const qsizetype done = result.size();
        const int64_t piece = std::min<int64_t>(Count - done, copyChunk);
        result.resize(done + static_cast<qsizetype>(piece));
        ReadBuffer(result.data() + done, piece);
    }
    return result;
}

String TStream::ReadWideString()
{
    const int32_t count = ReadInteger();
    if (count < 0)
        throw EReadError(LoadResString(RtlConsts::SReadError));
    // A seekable stream tells how much is left; a length beyond it is a
    // damaged file, not a reason to allocate gigabytes.
    const int64_t position = Seek(0, soCurrent);
    const int64_t size = position < 0 ? -1 : Size();
    if (size >= 0 && 2 * int64_t(count) > size - position)
        throw EReadError(LoadResString(RtlConsts::SReadError));
    const AnsiString bytes = ReadBytes(2 * int64_t(count));
    String result(count, Qt::Uninitialized);
    for (int32_t i = 0; i < count; ++i)
        result[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
    return result;
}

// Stores the count of UTF-16 units, not of bytes, then each unit low byte first: the euro sign
// U+20AC is the count 1 followed by AC 20.
void TStream::WriteWideString(const String& Value)
{
    WriteInteger(static_cast<int32_t>(Value.size()));
    AnsiString bytes(Value.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const char16_t unit = Value[i].unicode();
        bytes[2 * i] = char(unit & 0xFF);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    WriteBytes(bytes);
}

void TStream::WriteByte(uint8_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteWord(uint16_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteSmallInt(int16_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteDWord(uint32_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteInteger(int32_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteCardinal(uint32_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteInt64(int64_t Value) { writeLittleEndian(*this, Value); }
void TStream::WriteSingle(float Value) { writeLittleEndian(*this, std::bit_cast<uint32_t>(Value)); }
void TStream::WriteDouble(double Value) { writeLittleEndian(*this, std::bit_cast<uint64_t>(Value)); }

void TStream::WriteExtended(long double Value)
{
    uint8_t bytes[10];
    ExtendedToBytes(Value, bytes);
    WriteBuffer(bytes, sizeof bytes);
}

void TStream::WriteAnsiString(const AnsiString& Value)
{
    WriteInteger(static_cast<int32_t>(Value.size()));
    WriteBytes(Value);
}

void TStream::WriteBytes(const AnsiString& Value)
{
    WriteBuffer(Value.constData(), Value.size());
}

// TMemoryStream ---------------------------------------------------------

int64_t TMemoryStream::Read(void* Buffer, int64_t Count)
{
    // Seek does not clamp, so the position can be negative or beyond the end; both read as the end
    // of the data.
    if (FPosition < 0 || Count <= 0 || FPosition >= Size())
        return 0;
    const int64_t n = std::min(Count, Size() - FPosition);
    std::memcpy(Buffer, FMemory.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count)
{
    if (FPosition < 0 || Count <= 0)
        return 0;
    int64_t end = 0;
    if (__builtin_add_overflow(FPosition, Count, &end))
        throw EStreamError(LoadResString(SMemoryStreamError));
    // A write past the end first extends the memory, and SetSize fills the gap with zeros: size
    // 10, position 15 and 5 bytes give size 20 with zeros at 10 to 14.
    if (end > Size())
        SetSize(end);
    std::memcpy(FMemory.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
    int64_t target = 0;
    if (__builtin_add_overflow(base, Offset, &target))
        return -1;
    FPosition = target;
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
    NewSize = std::max<int64_t>(NewSize, 0);
    try {
        // Compared as 64 bits before the cast to size_t, which could otherwise cut a large size
        // down. The throw ends in the handler below, so callers see EStreamError.
        if (static_cast<uint64_t>(NewSize) > FMemory.max_size())
            throw std::length_error("memory stream");
        FMemory.resize(static_cast<size_t>(NewSize), 0);
    } catch (const std::bad_alloc&) {
        throw EStreamError(LoadResString(SMemoryStreamError));
    } catch (const std::length_error&) {
        throw EStreamError(LoadResString(SMemoryStreamError));
    }
    if (FPosition > NewSize)
        FPosition = NewSize;
}

void TMemoryStream::Clear()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(FMemory);
    FPosition = 0;
}

// Takes the whole source from its start, whatever its position. This stream's own position is not
// rewound: SetSize only pulls it back when it lies beyond the new size, so a caller that wants to
// read from the start must seek to 0 first.
void TMemoryStream::LoadFromStream(TStream* Stream)
{
    Stream->SetPosition(0);
    const int64_t count = Stream->Size();
    SetSize(count);
    if (count != 0)
        Stream->ReadBuffer(FMemory.data(), count);
}

void TMemoryStream::SaveToStream(TStream* Stream)
{
    if (!FMemory.empty())
        Stream->WriteBuffer(FMemory.data(), Size());
}

void TMemoryStream::LoadFromFile(const String& FileName)
{
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToFile(const String& FileName)
{
    TFileStream file(FileName, fmCreate);
    SaveToStream(&file);
}

// TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const String& AFileName, uint16_t Mode)
    : FFileName(AFileName)
{
    // Only fmCreate and the two low bits of Mode are looked at; other bits have no effect here.
    const bool create = (Mode & fmCreate) == fmCreate;
    int flags = O_CLOEXEC;
    int error = 0;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (Mode & 3) {
        case fmOpenRead: flags |= O_RDONLY; break;
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: error = EINVAL; break;
        }
    }
    if (error == 0) {
        const AnsiString path = Utf8FileName(AFileName);
        do
            FHandle = ::open(path.constData(), flags, 0666);
        while (FHandle < 0 && errno == EINTR);
        if (FHandle < 0) {
            error = errno;
        } else {
            // Opening a folder read-only succeeds on this system; it is
            // still not a file that can be streamed.
            struct stat info {};
            if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode))
                error = EISDIR;
            // The constructor is about to throw, and a destructor does not run for an object that
            // was not fully built, so the descriptor has to be closed here.
            if (error != 0) {
                ::close(FHandle);
                FHandle = -1;
            }
        }
    }
    if (error != 0) {
        const String shown = AFileName.isEmpty() ? AFileName : QFileInfo(AFileName).absoluteFilePath();
        if (create)
            throw EFCreateError(LoadResString(RtlConsts::SFCreateError), {shown, osErrorText(error)});
        throw EFOpenError(LoadResString(RtlConsts::SFOpenError), {shown, osErrorText(error)});
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// Goes on after short reads and interrupting signals, so fewer bytes than Count mean the end of
// the file or an error. An error after some bytes returns their number; -1 comes only when nothing
// was read.
int64_t TFileStream::Read(void* Buffer, int64_t Count)
{
    auto* out = static_cast<uint8_t*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(Count - done, SSIZE_MAX));
        const ssize_t n = ::read(FHandle, out + done, piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count)
{
    const auto* in = static_cast<const uint8_t*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(Count - done, SSIZE_MAX));
        const ssize_t n = ::write(FHandle, in + done, piece);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, since repeating it could loop for ever.
        if (n <= 0)
            return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    static_assert(sizeof(off_t) == sizeof(int64_t), "large-file offsets are required");
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, static_cast<off_t>(Offset), whence);
}

void TFileStream::SetSize(int64_t NewSize)
{
    int result;
    do
        result = ::ftruncate(FHandle, static_cast<off_t>(NewSize));
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        throw EOSError(LoadResString(SOSError), {error, osErrorText(error)});
    }
    // ftruncate does not move the file position, so it is set to the new end; TMemoryStream moves
    // its position only when it lies past the new size.
    Seek(NewSize, soBeginning);
}

// Tells whether ACount units of AUnitSize bytes can still be in the stream; AUnitSize must be
// above zero. Dividing the bytes left avoids the overflow a product could have: with 10 bytes left
// and units of 4, a count of 2 passes and 3 does not. When the position cannot be told, a count
// that is not negative passes, and the read itself has to find the end.
bool StreamHoldsCount(TStream* AStream, int64_t ACount, int64_t AUnitSize)
{
    if (ACount < 0)
        return false;
    const int64_t position = AStream->Seek(0, soCurrent);
    if (position < 0)
        return true;
    return ACount <= std::max<int64_t>(0, AStream->Size() - position) / AUnitSize;
}
