/*
 * Builds the about window in its constructor from widgets placed in twips, then lets Form_Load
 * fill in the titles and centre the result. One button accepts the dialog; the other runs
 * StartSysInfo, which looks up a program in the registry, starts it through the launcher and shows
 * one fixed message when that fails. Registry, files, launcher and messages are all reached
 * through services_, a reference, so the services must outlive the dialog.
 */
#include "ui/about_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <algorithm>

#include "platform/registry_reader.h"
#include "platform/services.h"
#include "ui/dialog_layout.h"
#include "version.h"

namespace ui {

namespace {

using platform::kApplicationTitle;

// The system the program was built for and runs on.
QString PlatformName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("Linux");
#else
  // On other systems Qt's kernel name is shown, in lower case, such as freebsd.
  return QSysInfo::kernelType();
#endif
}
const char kNoSysInfo[] = "지금은 시스템 정보를 사용할 수 없습니다.";

// The registry entries where Windows names its system information tool.
const char kSysInfoPathKey[] = R"(SOFTWARE\Microsoft\Shared Tools\MSINFO)";
const char kSysInfoPathValue[] = "PATH";
const char kSysInfoDirKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char kSysInfoDirValue[] = "MSINFO";

// A horizontal line of `thickness` pixels from x1 to x2 (twips) at y (twips).
QFrame* Line(QWidget* parent, const char* name, int y, int x1, int x2, int thickness,
             const QColor& colour) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setFrameShape(QFrame::NoFrame);
  // The frame draws no shape, so its filled background is the line; without the fill the palette
  // colour would not show.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, colour);
  line->setPalette(palette);
  // Position and length are scaled from twips but thickness stays in pixels. From 60 to 4860 is
  // 4800 twips, which is 320 pixels at 96 dpi.
  line->setGeometry(TwipsToPixelsX(x1, line), TwipsToPixelsY(y, line),
                    TwipsToPixelsX(x2 - x1, line), thickness);
  return line;
}

// The program part of a command line: the quoted text when it begins with a quote, else all of it.
std::string ProgramOf(const std::string& command_line) {
  if (!command_line.empty() && command_line.front() == '"') {
    const std::size_t end = command_line.find('"', 1);
    // The second argument is a count, not an end index: in "C:\T\m.exe" /x the closing quote is at
    // 11, so 10 characters are taken. With no closing quote the rest of the text is used.
    return command_line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return command_line;
}

}  // namespace

// CustomizeWindowHint leaves only the listed title bar parts, so there are no minimise or maximise
// buttons. The child widgets have this dialog as parent, and Qt deletes them with it.
AboutDialog::AboutDialog(platform::Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      services_(services) {
  setObjectName(QStringLiteral("AboutDialog"));
  LoadPictures();
  FixClientSizeInTwips(this, 5025, 3150);

  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  PlaceInTwips(picIcon, 120, 600, 1575, 1215);
  picIcon->setPixmap(QPixmap(QStringLiteral(":/dialogs/about_emblem.png")));
  picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // This label and lblVersion get their text and place later, in Form_Load.
  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont title_font = lblTitle->font();
  title_font.setBold(true);
  title_font.setPointSizeF(title_font.pointSizeF() * 1.5);
  lblTitle->setFont(title_font);
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  lblDescription = new QLabel(QStringLiteral("Ortamo에 문서를 등록하기 위한 %1용 프로그램입니다. "
                                             "사용자가 선택한 문서를 오토싱크를 통해 zu로 전송할 "
                                             "수 있도록 준비합니다.")
                                  .arg(PlatformName()),
                              this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  // Wrapping is on before the height is measured below, so that heightForWidth counts the lines
  // the text needs at this width.
  lblDescription->setWordWrap(true);
  lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PlaceInTwips(lblDescription, 1920, 780, 2805, 930);
  // Grows downwards where the screen's font needs more lines than the design gave it.
  lblDescription->resize(
      lblDescription->width(),
      std::max(lblDescription->height(), lblDescription->heightForWidth(lblDescription->width())));

  // The two lines together look engraved: at 96 dpi the grey one is pixel row 135 and the white
  // one rows 136 and 137.
  Line(this, "linGrey", 2025, 60, 4860, 1, QColor(128, 128, 128));
  Line(this, "linWhite", 2040, 105, 4860, 2, QColor(255, 255, 255));

  lblCredit = new QLabel(QStringLiteral("만든 이: Marvok 프로젝트의 개발자들"), this);
  lblCredit->setObjectName(QStringLiteral("lblCredit"));
  lblCredit->setToolTip(QStringLiteral("Ortamo에 올릴 문서를 준비하는 Marvok 프로젝트"));
  lblContact = new QLabel(QStringLiteral("문의: 프로젝트의 이슈 목록"), this);
  lblContact->setObjectName(QStringLiteral("lblContact"));
  lblContact->setToolTip(QStringLiteral("질문과 오류 보고는 프로젝트의 이슈 목록에 남겨 주세요."));
  lblHomePage = new QLabel(QStringLiteral("안내: 함께 배포되는 README 파일"), this);
  lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
  lblHomePage->setToolTip(QStringLiteral("사용법과 빌드 방법은 README 파일에 있습니다."));
  MoveInTwips(lblCredit, 180, 2220);
  MoveInTwips(lblContact, 180, 2520);
  MoveInTwips(lblHomePage, 180, 2820);

  cmdOK = new QPushButton(QStringLiteral("확인"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  PlaceInTwips(cmdOK, 3240, 2220, 1587, 345);
  cmdOK->setDefault(true);
  cmdSysInfo = new QPushButton(QStringLiteral("시스템 정보(&S)..."), this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  PlaceInTwips(cmdSysInfo, 3240, 2655, 1587, 345);

  // Enter presses cmdOK as the default button; Escape reaches reject(), which is cmdOK's work too.
  connect(cmdOK, &QPushButton::clicked, this, &AboutDialog::cmdOK_Click);
  connect(cmdSysInfo, &QPushButton::clicked, this, &AboutDialog::cmdSysInfo_Click);

  // Comes last because it writes to labels made above and centres by the size fixed at the start.
  Form_Load();
}

void AboutDialog::Form_Load() {
  const QString title = QString::fromUtf8(kApplicationTitle);
  setWindowTitle(title + QStringLiteral(" 정보"));
  lblTitle->setText(title);
  lblVersion->setText(QStringLiteral("버전 %1").arg(QString::fromLatin1(marvok::kVersion)));
  MoveInTwips(lblTitle, 180, 180);
  MoveInTwips(lblVersion, 2520, 180);

  // Centred on the screen.
  const QScreen* screen =
      parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // With no screen to measure, the position is left to the window system.
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // The available area leaves out task bars and panels. For 1920 by 1040 at the origin the
    // centre is (959, 519), and a window of 335 by 210 goes to (792, 414).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void AboutDialog::cmdOK_Click() { accept(); }

void AboutDialog::cmdSysInfo_Click() { StartSysInfo(); }

bool AboutDialog::GetKeyValue(platform::RegistryRoot root, const std::string& key_path,
                              const std::string& value_name, std::string& value) {
  std::optional<platform::RegistryText> read =
      platform::ReadRegistryText(services_.registry, root, key_path, value_name);
  // The caller's string is overwritten on failure too, so no text from an earlier lookup remains
  // in it.
  value = read ? std::move(read->text) : std::string();
  // Moving the text out leaves the optional engaged, so this still tells whether the value was
  // read.
  return read.has_value();
}

bool AboutDialog::StartProgram(const std::string& program) {
  // An entry can be found and yet give empty text, for instance when it is of a type with no text
  // form; that counts as a failed start.
  if (program.empty()) return false;
  return services_.launcher.Start(program, {}, {}).ok();
}

// The first registry entry found decides. The second is consulted only when the first is missing,
// not when its program fails to start.
void AboutDialog::StartSysInfo() {
  using platform::RegistryRoot;
  std::string text;
  if (GetKeyValue(RegistryRoot::kLocalMachine, kSysInfoPathKey, kSysInfoPathValue, text)) {
    // This value may be a quoted command line, so only its program part is started; the arguments
    // after the quotes are dropped.
    if (!StartProgram(ProgramOf(text))) {
      services_.messages.Show(kNoSysInfo, kApplicationTitle, platform::MessageIcon::kNone);
    }
    return;
  }
  if (GetKeyValue(RegistryRoot::kLocalMachine, kSysInfoDirKey, kSysInfoDirValue, text)) {
    // This entry holds a folder, so the file name is added: C:\Tools gives C:\Tools\MSINFO32.EXE.
    const std::string program = text + "\\MSINFO32.EXE";
    // If the folder lacks the file, control falls through to the message at the end.
    if (services_.files.IsFile(program)) {
      if (!StartProgram(program)) {
        services_.messages.Show(kNoSysInfo, kApplicationTitle, platform::MessageIcon::kNone);
      }
      return;
    }
  }
  // No system information tool is looked for beyond the two registry entries.
  services_.messages.Show(kNoSysInfo, kApplicationTitle, platform::MessageIcon::kNone);
}

}  // namespace ui
