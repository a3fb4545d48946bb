// Levels, sub-loggers, hooks, exclusion, the standard adapter, output
// changes and concurrent writers.
#include "logging/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <unistd.h>

#include "common/text.h"
#include "logging/test_json.h"
#include "logging/test_support.h"

namespace logging {
namespace {

using testing::JsonReader;

// Every logger built with Make writes to the one MemoryOutput in out_, so several roots in a test
// share it. Times are off, which lets the tests compare whole records.
class LoggerTest : public ::testing::Test {
 protected:
  LoggerOptions Options(LoggerOptions o = {}) {
    // Set after the test's own options, so an Output passed to Make is replaced. Tests that need
    // another sink call NewLogger directly.
    o.Output = out_;
    o.DisableTime = true;
    return o;
  }
  std::shared_ptr<Logger> Make(LoggerOptions o = {}) { return NewLogger(Options(std::move(o))); }
  std::string Take() {
    // Reads and empties the output, so each check sees only the records written since the previous
    // Take.
    std::string s = out_->Contents();
    out_->Clear();
    return s;
  }
  std::shared_ptr<MemoryOutput> out_ = std::make_shared<MemoryOutput>();
};

// The message is the first letter of the level, so the text shows which calls got through.
void LogAllLevels(Logger& log) {
  log.Trace("t");
  log.Debug("d");
  log.Info("i");
  log.Warn("w");
  log.Error("e");
}

TEST_F(LoggerTest, LevelFiltersRecords) {
  struct Case {
    Level level;
    const char* want;
  };
  const Case cases[] = {
      {Level::NoLevel, "[INFO]  i\n[WARN]  w\n[ERROR] e\n"},  // default is info
      {Level::Trace, "[TRACE] t\n[DEBUG] d\n[INFO]  i\n[WARN]  w\n[ERROR] e\n"},
      {Level::Warn, "[WARN]  w\n[ERROR] e\n"},
      {Level::Error, "[ERROR] e\n"},
      {Level::Off, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LevelString(c.level));
    auto log = Make({.Level = c.level});
    LogAllLevels(*log);
    // Off is 6, the highest number, so a plain comparison with the minimum level would let this
    // record through at every setting, Off included. It must be refused separately.
    log->Log(Level::Off, "off records are never written");
    EXPECT_EQ(Take(), c.want);
  }
}

TEST_F(LoggerTest, IsLevelPredicates) {
  auto log = Make({.Level = Level::Trace});
  // IsTrace tests for equality while the others use <=, so Trace (1) is the one named level at
  // which all five hold.
  EXPECT_TRUE(log->IsTrace() && log->IsDebug() && log->IsInfo() && log->IsWarn() && log->IsError());
  log->SetLevel(Level::Warn);
  // Warn is 4: it is not <= Info (3), but it is <= Warn (4) and <= Error (5).
  EXPECT_FALSE(log->IsTrace() || log->IsDebug() || log->IsInfo());
  EXPECT_TRUE(log->IsWarn() && log->IsError());
  log->SetLevel(Level::Off);
  // Off (6) is above Error (5), so even the most lenient predicate fails.
  EXPECT_FALSE(log->IsError());
  EXPECT_EQ(log->GetLevel(), Level::Off);
}

TEST_F(LoggerTest, WithSortsKeepsNewestAndAddsExtraValue) {
  auto log = Make()->With({"b", 1, "a", 2});
  log->Info("m", {"c", 3});
  // The implied fields come first, sorted by key, and the fields of the call follow.
  EXPECT_EQ(Take(), "[INFO]  m: a=2 b=1 c=3\n");

  // "b" replaces the inherited value, and "k" has no partner, so it becomes a value under the
  // extra key. That key is expected after "a" and "b" although capitals sort first in byte order:
  // it is added behind the sorted pairs.
  auto again = log->With({"b", "new", "k"});
  again->Info("m");
  EXPECT_EQ(Take(), "[INFO]  m: a=2 b=new EXTRA_VALUE_AT_END=k\n");

  const std::vector<Value> implied = again->ImpliedArgs();
  // Three pairs in flat form: keys at even positions, their values right after them.
  ASSERT_EQ(implied.size(), 6u);
  EXPECT_EQ(implied[0].text(), "a");
  EXPECT_EQ(implied[1].int_value(), 2);
  EXPECT_EQ(implied[4].text(), "EXTRA_VALUE_AT_END");
  EXPECT_EQ(implied[5].text(), "k");

  // The parent is unchanged.
  EXPECT_TRUE(Make()->ImpliedArgs().empty());
  // Still two pairs: deriving `again` must not touch the list of the logger it came from.
  EXPECT_EQ(log->ImpliedArgs().size(), 4u);
}

TEST_F(LoggerTest, WithCopiesValuesItIsGiven) {
  std::shared_ptr<Logger> log;
  {
    // The string is changed and then destroyed before the first record is written. A logger that
    // kept a view of it would print "changed" or read dead storage.
    std::string temporary = "kept";
    log = Make()->With({"k", temporary, "f", Format("%d", 7)});
    temporary = "changed";
  }
  log->Info("m");
  EXPECT_EQ(Take(), "[INFO]  m: f=7 k=kept\n");
}

TEST_F(LoggerTest, NamedAndResetNamed) {
  auto sdk = Make({.Name = "sdk"});
  auto proto = sdk->Named("proto");
  EXPECT_EQ(proto->Name(), "sdk.proto");
  // Each Named call extends the full name so far, ResetNamed drops all of it, and an unnamed
  // parent adds no leading dot.
  EXPECT_EQ(proto->Named("x")->Name(), "sdk.proto.x");
  EXPECT_EQ(proto->ResetNamed("zestor")->Name(), "zestor");
  EXPECT_EQ(Make()->Named("x")->Name(), "x");
  proto->Info("hello");
  EXPECT_EQ(Take(), "[INFO]  sdk.proto: hello\n");
}

TEST_F(LoggerTest, SubLoggersShareLevelByDefault) {
  auto root = Make();
  auto child = root->Named("c");
  // Parent and child use one level cell, so a change made through either is visible through the
  // other; both directions are checked.
  child->SetLevel(Level::Error);
  EXPECT_EQ(root->GetLevel(), Level::Error);
  root->SetLevel(Level::Debug);
  EXPECT_EQ(child->GetLevel(), Level::Debug);
}

TEST_F(LoggerTest, IndependentLevels) {
  auto root = Make({.Level = Level::Warn, .IndependentLevels = true});
  auto child = root->With({"k", 1});
  EXPECT_EQ(child->GetLevel(), Level::Warn);  // starts from the parent's
  // The copy is taken when the child is made. From then on neither side sees the other's changes.
  child->SetLevel(Level::Trace);
  EXPECT_EQ(root->GetLevel(), Level::Warn);
  root->SetLevel(Level::Error);
  EXPECT_EQ(child->GetLevel(), Level::Trace);
}

TEST_F(LoggerTest, SyncParentLevelFollowsMostRecentAncestor) {
  // A logger shows the newest setting among itself and its ancestors. Settings travel down the
  // tree and never up, so each step also checks the loggers that must stay unchanged.
  auto root = Make({.Level = Level::Info, .SyncParentLevel = true});
  auto child = root->Named("child");
  auto grandchild = child->Named("grandchild");
  EXPECT_EQ(grandchild->GetLevel(), Level::Info);

  child->SetLevel(Level::Debug);  // the child's own level; the root keeps its own
  EXPECT_EQ(root->GetLevel(), Level::Info);
  EXPECT_EQ(child->GetLevel(), Level::Debug);
  EXPECT_EQ(grandchild->GetLevel(), Level::Debug);

  root->SetLevel(Level::Error);  // a later change by an ancestor wins
  EXPECT_EQ(child->GetLevel(), Level::Error);
  EXPECT_EQ(grandchild->GetLevel(), Level::Error);

  // The newest setting, but on the lowest logger, so the two above it keep Error.
  grandchild->SetLevel(Level::Trace);
  EXPECT_EQ(grandchild->GetLevel(), Level::Trace);
  EXPECT_EQ(child->GetLevel(), Level::Error);
  EXPECT_EQ(root->GetLevel(), Level::Error);

  child->SetLevel(Level::Warn);  // newer than the grandchild's own setting
  EXPECT_EQ(grandchild->GetLevel(), Level::Warn);
  EXPECT_EQ(root->GetLevel(), Level::Error);

  // A sub-logger made after changes starts from what its parent shows.
  auto late = grandchild->With({"k", 1});
  EXPECT_EQ(late->GetLevel(), Level::Warn);
  late->Info("dropped");
  late->Warn("kept");
  // The root has no name, so the path starts with "child". The Info record is below Warn and
  // leaves no trace.
  EXPECT_EQ(Take(), "[WARN]  child.grandchild: kept: k=1\n");
}

TEST_F(LoggerTest, SubloggerHookAppliesToEverySubLogger) {
  std::vector<std::string> seen;
  auto replacement = Make({.Name = "replacement"});
  // Records the name of each logger it is handed and swaps the one called "z" for another logger,
  // which shows whether callers receive the hook's result or the original.
  auto root = Make({.Name = "r", .SubloggerHook = [&](std::shared_ptr<Logger> l) {
                      seen.push_back(l->Name());
                      return l->Name() == "z" ? replacement : l;
                    }});
  auto z = root->With({"a", 1})->Named("n")->ResetNamed("z");
  // One entry for each derived logger: With keeps the name "r", Named gives "r.n" and ResetNamed
  // gives "z". Making the root itself does not run the hook, or "r" would appear twice.
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "r.n", "z"}));
  EXPECT_EQ(z, replacement);
  root->Named("n")->Info("m");
  EXPECT_EQ(Take(), "[INFO]  r.n: m\n");
}

TEST_F(LoggerTest, ExcludeSeesCallArguments) {
  auto log = Make({.Exclude = [](Level level, std::string_view message, std::span<const Arg> args) {
    // args[0] is the first key of the call; the emptiness test comes first because a record may
    // have no fields.
    return level == Level::Debug || message == "secret" ||
           (!args.empty() && args[0].IsText() && args[0].AsText() == "skip");
  }});
  // Without this the default level, Info, would drop the Debug record before the exclusion had a
  // chance to.
  log->SetLevel(Level::Trace);
  log->Debug("d");
  log->Info("secret");
  log->Info("m", {"skip", 1});
  log->Info("kept", {"other", 1});
  EXPECT_EQ(Take(), "[INFO]  kept: other=1\n");
}

TEST_F(LoggerTest, EachRecordIsOneWrite) {
  auto log = Make({.JSONFormat = true});
  // The line feed inside the value must be escaped, not written raw, and must not split the record
  // into two writes.
  log->Info("first", {"multi", "a\nb"});
  // A captured stack trace is passed as a single argument without a key, which must still give
  // valid JSON.
  log->Info("second", {CapturedStacktrace("s")});
  const std::vector<std::string> writes = out_->Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_TRUE(JsonReader::Parse(writes[0]).has_value());
  EXPECT_TRUE(JsonReader::Parse(writes[1]).has_value());
}

// Implements both interfaces and stores their calls apart, so a test can tell which one the logger
// chose.
class RecordingLevelWriter : public Output, public LevelWriter {
 public:
  zestor::Error Write(std::string_view bytes) override {
    plain.emplace_back(bytes);
    return {};
  }
  zestor::Error LevelWrite(Level level, std::string_view bytes) override {
    leveled.emplace_back(level, std::string(bytes));
    return {};
  }
  std::vector<std::string> plain;
  std::vector<std::pair<Level, std::string>> leveled;
};

TEST_F(LoggerTest, LevelWriterGetsTheLevel) {
  auto sink = std::make_shared<RecordingLevelWriter>();
  auto log = NewLogger({.Output = sink, .DisableTime = true});
  log->Warn("w");
  // LevelWrite takes the place of Write; the record must not arrive through both.
  EXPECT_TRUE(sink->plain.empty());
  ASSERT_EQ(sink->leveled.size(), 1u);
  EXPECT_EQ(sink->leveled[0].first, Level::Warn);
  EXPECT_EQ(sink->leveled[0].second, "[WARN]  w\n");
}

class FailingOutput : public Output {
 public:
  zestor::Error Write(std::string_view) override {
    // Counts attempts, since nothing is kept of the bytes.
    ++calls;
    return zestor::Error::New("broken pipe");
  }
  int calls = 0;
};

TEST_F(LoggerTest, WriteFailuresAreIgnored) {
  auto sink = std::make_shared<FailingOutput>();
  auto log = NewLogger({.Output = sink});
  log->Info("a");
  log->Info("b");
  // The first failure neither reaches the caller nor stops the logger from trying the second
  // record.
  EXPECT_EQ(sink->calls, 2);
}

class FakeFlushable : public Flushable {
 public:
  zestor::Error Flush() override {
    ++flushes;
    return result;
  }
  // A default-constructed Error means success, so Flush succeeds until a test sets this.
  zestor::Error result;
  int flushes = 0;
};

TEST_F(LoggerTest, ResetOutput) {
  auto log = Make();
  auto* resettable = dynamic_cast<OutputResettable*>(log.get());
  ASSERT_NE(resettable, nullptr);

  EXPECT_EQ(resettable->ResetOutput({}).Message(), "given output is nil");
  auto other = std::make_shared<MemoryOutput>();
  // The colour setting changes together with the output: the logger was made without colour, yet
  // the next record has it.
  ASSERT_TRUE(resettable->ResetOutput({.Output = other, .Color = ColorOption::ForceColor}).ok());
  log->Info("m");
  EXPECT_EQ(Take(), "");
  // Here the colour covers the whole record, and the reset follows the line feed.
  EXPECT_EQ(other->Contents(), "\x1b[94m[INFO]  m\n\x1b[0m");
}

TEST_F(LoggerTest, ResetOutputWithFlush) {
  auto log = Make();
  auto* resettable = dynamic_cast<OutputResettable*>(log.get());
  ASSERT_NE(resettable, nullptr);
  auto other = std::make_shared<MemoryOutput>();
  FakeFlushable flushable;

  // Both missing arguments are refused before anything is flushed; the flush count below depends
  // on it.
  EXPECT_EQ(resettable->ResetOutputWithFlush({.Output = other}, nullptr).Message(),
            "flushable is nil");
  EXPECT_EQ(resettable->ResetOutputWithFlush({}, &flushable).Message(), "given output is nil");

  flushable.result = zestor::Error::New("flush failed");
  EXPECT_EQ(resettable->ResetOutputWithFlush({.Output = other}, &flushable).Message(),
            "flush failed");
  // After a failed flush the logger must keep the output it had.
  log->Info("still old");
  EXPECT_EQ(Take(), "[INFO]  still old\n");

  flushable.result = zestor::Error();
  ASSERT_TRUE(resettable->ResetOutputWithFlush({.Output = other}, &flushable).ok());
  // One failed and one successful flush; the two refused calls added none.
  EXPECT_EQ(flushable.flushes, 2);
  log->Info("new");
  EXPECT_EQ(other->Contents(), "[INFO]  new\n");
}

// A record written by another task while the old output is being flushed
// must not be left behind in it after its last flush.
TEST_F(LoggerTest, ResetOutputWithFlushSwitchesBeforeWaitingWritersGoOn) {
  auto log = Make();
  auto* resettable = dynamic_cast<OutputResettable*>(log.get());
  ASSERT_NE(resettable, nullptr);
  auto other = std::make_shared<MemoryOutput>();

  class WriterDuringFlush : public Flushable {
   public:
    explicit WriterDuringFlush(std::shared_ptr<Logger> log) : log_(std::move(log)) {}
    zestor::Error Flush() override {
      // The thread is not joined here: it is waiting for the lock that ResetOutputWithFlush holds
      // during the flush, so a join would never return. The test joins it after the switch.
      writer_ = std::thread([log = log_] { log->Info("during flush"); });
      // Gives the writer the time to reach the logger while the flush runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // If the thread starts late, its record simply comes after the switch and the test still
      // passes, only with less contention.
      return {};
    }
    void Join() { writer_.join(); }

   private:
    std::shared_ptr<Logger> log_;
    std::thread writer_;
  } flushable(log);

  ASSERT_TRUE(resettable->ResetOutputWithFlush({.Output = other}, &flushable).ok());
  flushable.Join();
  // The old output must stay empty: the waiting record gets the lock only once the new output is
  // in place.
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(other->Contents(), "[INFO]  during flush\n");
}

TEST_F(LoggerTest, StandardWriterInfersLevels) {
  struct Case {
    StandardLoggerOptions options;
    const char* input;
    const char* want;
  };
  // Blanks after a removed tag go as well, and a tag behind a time stamp counts only when the
  // stamp may be skipped. A forced level strips the tag even without InferLevels.
  const Case cases[] = {
      {{}, "plain text \t\n\n", "[INFO]  plain text\n"},
      {{}, "[DEBUG] not inferred", "[INFO]  [DEBUG] not inferred\n"},
      {{.InferLevels = true}, "[DEBUG]   details\n", "[DEBUG] details\n"},
      {{.InferLevels = true}, "[ERR] short form", "[ERROR] short form\n"},
      {{.InferLevels = true}, "[WARN]careful", "[WARN]  careful\n"},
      {{.InferLevels = true}, "no prefix", "[INFO]  no prefix\n"},
      {{.InferLevels = true},
       "2024/01/02 10:00:00 [WARN] stamped",
       "[INFO]  2024/01/02 10:00:00 [WARN] stamped\n"},
      {{.InferLevels = true, .InferLevelsWithTimestamp = true},
       "2024-01-02T10:00:00.000Z [WARN] stamped",
       "[WARN]  stamped\n"},
      {{.ForceLevel = Level::Error}, "[DEBUG] forced", "[ERROR] forced\n"},
      {{.ForceLevel = Level::Error}, "no tag", "[ERROR] no tag\n"},
  };
  // At the default level the record inferred as Debug would be dropped and its row would fail.
  auto log = Make({.Level = Level::Trace});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The options are fixed when a writer is made, so each row needs its own; the logger behind
    // them is shared.
    auto writer = log->StandardWriter(c.options);
    ASSERT_TRUE(writer->Write(c.input).ok());
    EXPECT_EQ(Take(), c.want);
  }
}

TEST_F(LoggerTest, StandardLoggerPrintsRecords) {
  auto std_log = Make({.Name = "lib"})->StandardLogger({.InferLevels = true});
  std_log->Print("[WARN] low disk");
  // Text with and without its own line end gives the same form of record, because Print completes
  // the line and the writer trims it again.
  std_log->Print("hello\n");
  EXPECT_EQ(Take(), "[WARN]  lib: low disk\n[INFO]  lib: hello\n");
}

TEST_F(LoggerTest, LocationShownThroughStandardWriter) {
  // Locations are shown exactly when IncludeLocation is set, whatever the
  // offset, including through the adapter.
  auto with = Make({.IncludeLocation = true, .AdditionalLocationOffset = 2});
  // The position is taken here and the writes happen on later lines, so finding this line number
  // proves that the passed location was used and not that of the Write call.
  const std::source_location here = std::source_location::current();
  ASSERT_TRUE(with->StandardWriter({})->Write("x", here).ok());
  EXPECT_NE(Take().find(":" + std::to_string(here.line()) + ": x"), std::string::npos);
  // The same location is passed, but this logger has IncludeLocation off and must leave it out.
  ASSERT_TRUE(Make()->StandardWriter({})->Write("x", here).ok());
  EXPECT_EQ(Take(), "[INFO]  x\n");
}

TEST_F(LoggerTest, ConcurrentRecordsNeverInterleave) {
  auto root = Make({.Level = Level::Trace, .JSONFormat = true});
  constexpr int kThreads = 12;
  constexpr int kRecords = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto log = root->With({"thread", t})->Named(zestor::Format("t%d", t));
      // Each thread has its own letter and length, from 200 for t = 0 to 607 for t = 11, so pieces
      // of two records mixed together would not match.
      const std::string payload(200 + t * 37, static_cast<char>('a' + t));
      for (int i = 0; i < kRecords; ++i) {
        // Sets the value the level already has: it races with the level reads of other threads
        // without ever dropping a record.
        if (i % 50 == 0) log->SetLevel(Level::Trace);
        log->Info("record", {"i", i, "payload", payload});
      }
    });
  }
  for (auto& th : threads) th.join();

  const std::vector<std::string> writes = out_->Writes();
  ASSERT_EQ(writes.size(), static_cast<size_t>(kThreads * kRecords));
  std::set<std::pair<int64_t, int64_t>> seen;
  for (const std::string& w : writes) {
    const auto json = JsonReader::Parse(w);
    ASSERT_TRUE(json.has_value()) << w;
    const int64_t t = std::stoll(json->Find("thread")->text);
    const int64_t i = std::stoll(json->Find("i")->text);
    EXPECT_EQ(json->Find("payload")->text,
              std::string(static_cast<size_t>(200 + t * 37), static_cast<char>('a' + t)));
    seen.insert({t, i});
  }
  // The set drops repeated (thread, i) pairs. With 4800 writes and equally many distinct pairs,
  // none was lost or written twice.
  EXPECT_EQ(seen.size(), writes.size());
}

TEST_F(LoggerTest, SharedMutexAcrossRoots) {
  auto mu = std::make_shared<std::mutex>();
  // Both roots also write to the same output, so the shared lock is what puts their records in
  // turn.
  auto a = Make({.Name = "a", .Mutex = mu});
  auto b = Make({.Name = "b", .Mutex = mu});
  std::thread ta([&] {
    for (int i = 0; i < 200; ++i) a->Info("x");
  });
  std::thread tb([&] {
    for (int i = 0; i < 200; ++i) b->Info("y");
  });
  ta.join();
  tb.join();
  for (const std::string& w : out_->Writes()) {
    EXPECT_TRUE(w == "[INFO]  a: x\n" || w == "[INFO]  b: y\n") << w;
  }
}

TEST_F(LoggerTest, ConcurrentSyncLevelChanges) {
  auto root = Make({.Level = Level::Info, .SyncParentLevel = true});
  std::vector<std::shared_ptr<Logger>> children;
  for (int i = 0; i < 8; ++i) children.push_back(root->Named(zestor::Format("c%d", i)));
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (auto& child : children) {
    // Each reader holds its own copy of the child pointer, and logs as well as reads, so filtering
    // runs against the changing level too.
    readers.emplace_back([&stop, child] {
      while (!stop.load()) {
        const Level l = child->GetLevel();
        EXPECT_TRUE(l >= Level::Trace && l <= Level::Error);
        child->Debug("maybe");
      }
    });
  }
  // Odd rounds set Error and even ones Trace, so the Debug calls of the readers are dropped and
  // written by turns.
  for (int i = 0; i < 2000; ++i) root->SetLevel(i % 2 ? Level::Error : Level::Trace);
  stop = true;
  for (auto& th : readers) th.join();
  // With the readers finished, one more change at the root must reach every child.
  root->SetLevel(Level::Warn);
  for (auto& child : children) EXPECT_EQ(child->GetLevel(), Level::Warn);
}

}  // namespace
}  // namespace logging

namespace logging {
namespace {

// Root loggers with their own locks share descriptor-backed sinks (every
// request makes new ones on descriptor 2): large records must still arrive
// whole.
TEST(FdOutputTest, LargeRecordsFromSeparateRootsStayWhole) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  // A pipe holds a limited amount, so it must be drained while the writers run or they would block
  // for good.
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) received.append(buf, static_cast<size_t>(n));
  });
  auto sink = std::make_shared<FdOutput>(fds[1]);
  constexpr int kThreads = 6;
  constexpr int kRecords = 30;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      // A root for each thread means a lock for each thread. Only the sink is shared, so it alone
      // must keep the records whole.
      auto log = NewLogger({.Output = sink, .JSONFormat = true});
      // More than 20000 bytes is beyond what a pipe takes as one atomic write, so unguarded
      // writers could mix their parts.
      const std::string big(20000 + t, static_cast<char>('a' + t));
      for (int i = 0; i < kRecords; ++i) log->Info("big", {"t", t, "data", big});
    });
  }
  // The order matters: the writers finish, closing the write end lets read() return 0, and joining
  // the reader makes `received` complete before it is parsed.
  for (auto& w : writers) w.join();
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);

  size_t lines = 0;
  for (size_t start = 0; start < received.size();) {
    const size_t end = received.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const auto json =
        testing::JsonReader::Parse(std::string_view(received).substr(start, end - start));
    ASSERT_TRUE(json.has_value()) << "record " << lines << " is torn";
    const int64_t t = std::stoll(json->Find("t")->text);
    // The length depends on the thread, so the data must belong to the same record as its "t".
    EXPECT_EQ(json->Find("data")->text.size(), static_cast<size_t>(20000 + t));
    ++lines;
    start = end + 1;
  }
  // 6 threads with 30 records each make 180 lines.
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kRecords));
}

}  // namespace
}  // namespace logging
