// Line records, compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include "logging/logger.h"
#include "logging/test_support.h"

namespace logging {
namespace {

using testing::FixedClock;

// Gives each test its own memory sink; loggers built with Make write there, and the test compares
// the sink's whole contents.
class LineFormatTest : public ::testing::Test {
 protected:
  std::shared_ptr<Logger> Make(LoggerOptions options = {}) {
    options.Output = out_;
    // Without a fixed clock the time would change from run to run, so it is left out unless the
    // test supplies TimeFn.
    if (!options.TimeFn) options.DisableTime = true;
    return NewLogger(options);
  }
  std::shared_ptr<MemoryOutput> out_ = std::make_shared<MemoryOutput>();
};

TEST_F(LineFormatTest, FieldValueQuoting) {
  struct Case {
    const char* name;
    Arg value;
    const char* want;
  };
  const zestor::Error err = zestor::Error::New("disk \"full\"");
  const zestor::Error no_error;
  // Two blanks follow "[INFO]" in each expected line: one pads the tag to seven characters, the
  // other separates it from the message. The comma row sits on the edge of the unquoted byte
  // range, which starts at the hyphen (45), one above the comma (44). The Quote row must come out
  // quoted once, not escaped a second time.
  const Case cases[] = {
      {"bare letters digits hyphens", "abc-123", "[INFO]  m: k=abc-123\n"},
      {"blank is quoted", "two words", "[INFO]  m: k=\"two words\"\n"},
      {"empty text", "", "[INFO]  m: k=\"\"\n"},
      {"double quote escaped", "say \"hi\"", "[INFO]  m: k=\"say \\\"hi\\\"\"\n"},
      {"tab escaped", "a\tb", "[INFO]  m: k=\"a\\tb\"\n"},
      {"control as \\x", std::string_view("a\x01z", 3), "[INFO]  m: k=\"a\\x01z\"\n"},
      {"bell and cr", "a\a\rb", "[INFO]  m: k=\"a\\a\\rb\"\n"},
      {"non-ascii printable kept", "caf\xc3\xa9", "[INFO]  m: k=\"caf\xc3\xa9\"\n"},
      {"invalid utf-8 becomes U+FFFD", "a\xff", "[INFO]  m: k=\"a\xef\xbf\xbd\"\n"},
      {"non-printable BMP", "a\xc2\x85", "[INFO]  m: k=\"a\\u0085\"\n"},
      {"non-printable astral", "a\xf3\xa0\x80\x81", "[INFO]  m: k=\"a\\U000e0001\"\n"},
      {"comma is below hyphen", "a,b", "[INFO]  m: k=\"a,b\"\n"},
      {"integer", 42, "[INFO]  m: k=42\n"},
      {"negative integer", -7, "[INFO]  m: k=-7\n"},
      {"unsigned max", uint64_t{18446744073709551615u}, "[INFO]  m: k=18446744073709551615\n"},
      {"bool", true, "[INFO]  m: k=true\n"},
      {"float", 1.5, "[INFO]  m: k=1.5\n"},
      {"hex", Hex(255), "[INFO]  m: k=0xff\n"},
      {"octal", Octal(8), "[INFO]  m: k=010\n"},
      {"binary", Binary(5), "[INFO]  m: k=0b101\n"},
      {"quote wrapper", Quote("a b\n"), "[INFO]  m: k=\"a b\\n\"\n"},
      {"error message", err, "[INFO]  m: k=\"disk \\\"full\\\"\"\n"},
      {"empty error", no_error, "[INFO]  m: k=<nil>\n"},
      {"null", nullptr, "[INFO]  m: k=<nil>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by all rows, so the previous row's record has to go first.
    out_->Clear();
    Make()->Info("m", {"k", c.value});
    EXPECT_EQ(out_->Contents(), c.want);
  }
}

TEST_F(LineFormatTest, FormatWrapperIsFilledIn) {
  // The rendered value "n=5" holds an equals sign, yet needs no quotes: only bytes outside 45 to
  // 126 call for them.
  Make()->Info("m", {"k", Format("%s=%d", "n", 5)});
  EXPECT_EQ(out_->Contents(), "[INFO]  m: k=n=5\n");
}

TEST_F(LineFormatTest, MultiLineValueIsIndented) {
  // The line feed that ends the text adds no empty "|" row. The three blanks before "b=2" are the
  // two written after the block plus the usual field separator. Inner double quotes stay bare
  // because the block has no quotes around it.
  Make()->Info("m", {"a", 1, "text", "first\nsecond \"q\"\n", "b", 2});
  EXPECT_EQ(out_->Contents(),
            "[INFO]  m: a=1\n"
            "  text=\n"
            "  | first\n"
            "  | second \"q\"\n"
            "   b=2\n");
}

TEST_F(LineFormatTest, TimeLevelTagNameAndMessage) {
  // Level is set to Trace because the default, info, would drop the first record.
  auto log = Make({.Name = "sdk", .Level = Level::Trace, .TimeFn = FixedClock()});
  log->Trace("hello");
  // With an empty message the name stands alone, without the ": " that otherwise follows it.
  log->Warn("");
  log->Log(static_cast<Level>(42), "odd level");
  EXPECT_EQ(out_->Contents(),
            "2026-03-04T05:06:07.123Z [TRACE] sdk: hello\n"
            "2026-03-04T05:06:07.123Z [WARN]  sdk\n"
            "2026-03-04T05:06:07.123Z [?????] sdk: odd level\n");
}

TEST_F(LineFormatTest, ZoneOffsetWithoutColon) {
  // The offset is minus 5 h 30 min, so 05:06:07 on 4 March becomes 23:36:07 on 3 March.
  Make({.TimeFn = FixedClock(std::chrono::seconds(-(5 * 3600 + 30 * 60)))})->Info("m");
  EXPECT_EQ(out_->Contents(), "2026-03-03T23:36:07.123-0530 [INFO]  m\n");
}

TEST_F(LineFormatTest, CustomTimeFormat) {
  // "_2" pads the day with a blank, which gives "Mar  4" with two blanks.
  Make({.TimeFormat = "Jan _2 15:04:05", .TimeFn = FixedClock()})->Info("m");
  EXPECT_EQ(out_->Contents(), "Mar  4 05:06:07 [INFO]  m\n");
}

TEST_F(LineFormatTest, LocationIsLastTwoPathComponents) {
  auto log = Make({.IncludeLocation = true});
  const std::source_location here = std::source_location::current();
  // Passing `here` replaces the default call-site position, so the expected line number is that of
  // `here`, not of this call.
  log->Info("m", {}, here);
  std::string path = here.file_name();
  const size_t last = path.rfind('/');
  // If the path has a single slash after its first character, `before` is npos and `before + 1`
  // wraps to 0, so the whole path is expected, as LastTwoComponents returns it.
  const size_t before = path.rfind('/', last - 1);
  const std::string want =
      "[INFO]  " + path.substr(before + 1) + ":" + std::to_string(here.line()) + ": m\n";
  EXPECT_EQ(out_->Contents(), want);
}

TEST_F(LineFormatTest, OddArgumentsAndStacktrace) {
  auto log = Make();
  log->Info("m", {"a", 1, "lonely"});
  // A stack trace in last place needs no key: it is not reported as an extra value but printed
  // below the record line.
  log->Info("m", {"a", 1, CapturedStacktrace("frame 1\nframe 2")});
  EXPECT_EQ(out_->Contents(),
            "[INFO]  m: a=1 EXTRA_VALUE_AT_END=lonely\n"
            "[INFO]  m: a=1\n"
            "frame 1\nframe 2\n");
}

TEST_F(LineFormatTest, ListValue) {
  // The text element is quoted inside the list, and the finished list is quoted again because it
  // holds blanks, hence the escaped inner quotes.
  const Value list = Value::List({Value("a b"), Value(int64_t{3}), Value(true)});
  Make()->Info("m", {"k", list});
  EXPECT_EQ(out_->Contents(), "[INFO]  m: k=\"[\\\"a b\\\", 3, true]\"\n");
}

TEST_F(LineFormatTest, NonTextKeyUsesItsTextRendering) {
  Make()->Info("m", {7, "v"});
  EXPECT_EQ(out_->Contents(), "[INFO]  m: 7=v\n");
}

TEST_F(LineFormatTest, ColourWholeRecord) {
  Make({.Color = ColorOption::ForceColor})->Warn("m", {"k", 1});
  // The reset code comes after the line feed, since the colour wraps the complete record.
  EXPECT_EQ(out_->Contents(), "\x1b[93m[WARN]  m: k=1\n\x1b[0m");
}

TEST_F(LineFormatTest, ColourHeaderOnly) {
  Make({.Color = ColorOption::ForceColor, .ColorHeaderOnly = true})->Error("m", {"k", 1});
  // "[ERROR]" already fills seven characters, so a single blank follows the reset code.
  EXPECT_EQ(out_->Contents(), "\x1b[91m[ERROR]\x1b[0m m: k=1\n");
}

TEST_F(LineFormatTest, ColourHeaderAndFields) {
  Make({.Color = ColorOption::ForceColor, .ColorHeaderAndFields = true})
      ->Info("m", {"k", 1, "t", "x\ny"});
  // Key and equals sign are styled apart, each closed by its own reset. As the multi-line value
  // comes last, the two blanks written after its block end up alone on the final line.
  EXPECT_EQ(out_->Contents(),
            "\x1b[94m[INFO] \x1b[0m m: \x1b[2;1mk\x1b[0m\x1b[2m=\x1b[0m1\n"
            "  \x1b[2;1mt\x1b[0m\x1b[2m=\x1b[0m\n"
            "\x1b[2m  | \x1b[0mx\n"
            "\x1b[2m  | \x1b[0my\n"
            "  \n");
}

TEST_F(LineFormatTest, AutomaticColourOffForNonTerminal) {
  // A memory sink says nothing about colour and has no descriptor: colour stays on.
  Make({.Color = ColorOption::AutoColor})->Info("m");
  EXPECT_EQ(out_->Contents(), "\x1b[94m[INFO]  m\n\x1b[0m");

  // A pipe is not a terminal.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto pipe_out = std::make_shared<FdOutput>(fds[1]);
  NewLogger({.Output = pipe_out, .DisableTime = true, .Color = ColorOption::AutoColor})->Info("m");
  char buf[64];
  // The write end is still open, so this read returns what the pipe holds instead of waiting for
  // its end. The expected record is 10 bytes and fits the buffer easily.
  const ssize_t n = ::read(fds[0], buf, sizeof buf);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "[INFO]  m\n");
}

}  // namespace
}  // namespace logging

namespace logging {
namespace {

// Lets a test choose the colour answer and the descriptor independently, while the text is still
// collected in memory. In the table below, nullopt stands for no answer and -1 for no descriptor.
class ColorSink : public MemoryOutput {
 public:
  ColorSink(std::optional<bool> supports, int fd) : supports_(supports), fd_(fd) {}
  std::optional<bool> SupportsColor() const override { return supports_; }
  int FileDescriptor() const override { return fd_; }

 private:
  std::optional<bool> supports_;
  int fd_;
};

TEST(AutomaticColourTest, OutputSaysNoOrIsNotATerminal) {
  // The pipe only supplies a descriptor that is not a terminal; the text is read back from the
  // sink.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  struct Case {
    const char* name;
    std::optional<bool> supports;
    int fd;
    bool coloured;
  };
  // Colour needs both checks to pass: a "no" turns it off even without a descriptor, and a pipe
  // turns it off even after a "yes".
  const Case cases[] = {
      {"says nothing, no descriptor", std::nullopt, -1, true},
      {"says no", false, -1, false},
      {"says yes, no descriptor", true, -1, true},
      {"says yes but a pipe", true, fds[1], false},
      {"says nothing, a pipe", std::nullopt, fds[1], false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sink = std::make_shared<ColorSink>(c.supports, c.fd);
    NewLogger({.Output = sink, .DisableTime = true, .Color = ColorOption::AutoColor})->Info("m");
    EXPECT_EQ(sink->Contents(), c.coloured ? "\x1b[94m[INFO]  m\n\x1b[0m" : "[INFO]  m\n");
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace logging

#include <random>

#include "common/text.h"

namespace logging {
namespace {

// Whatever bytes a value holds, a line record stays one line of valid UTF-8
// without control characters.
TEST(LineEscapingTest, RandomBytesStayOnePrintableLine) {
  // The fixed seed makes each run produce the same values, so a failure can be repeated.
  std::mt19937 rng(777);
  // No piece holds a line feed, because that would select the multi-line form and break the
  // one-line check. The NUL is built with an explicit length, since a "\0" literal would convert
  // to an empty string.
  const std::string pieces[] = {
      "a",    " ",    "\"",       "\\",           "\t",   "\r",   std::string(1, '\0'),
      "\x1b", "\x7f", "\xc2\x85", "\xe2\x80\xa8", "\xff", "\xc3", "=",
      "-"};
  auto out = std::make_shared<MemoryOutput>();
  auto log = NewLogger({.Output = out, .DisableTime = true});
  for (int round = 0; round < 2000; ++round) {
    std::string value;
    // Gives 0 to 15 pieces, so the empty value is covered too.
    const int n = static_cast<int>(rng() % 16);
    for (int i = 0; i < n; ++i) value += pieces[rng() % std::size(pieces)];
    out->Clear();
    log->Info("m", {"k", value});
    const std::string line = out->Contents();
    ASSERT_FALSE(line.empty());
    // The first line feed must also be the last byte, which proves there is exactly one.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_TRUE(zestor::IsValidUtf8(line)) << line;
    // The bound leaves out the closing line feed, the one control character allowed.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      // As a signed char, a UTF-8 byte from 0x80 up would be negative and fail the comparison with
      // 0x20.
      const unsigned char c = static_cast<unsigned char>(line[i]);
      EXPECT_TRUE(c >= 0x20 && c != 0x7f) << line;
    }
  }
}

}  // namespace
}  // namespace logging
