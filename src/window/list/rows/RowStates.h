#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class QVariantAnimation;

// The short-lived looks of history rows, kept by entry id while they last: the selection
// background fading in or out, the star's pop, a row fading in after it was inserted or out
// before it is removed. Rows without an entry here are drawn in their resting state.
class RowStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // How far the selection background shows (0 to 1) while it fades; none when at rest.
    std::optional<qreal> selectionOpacity(const QUuid &id) const;
    qreal starScale(const QUuid &id) const;
    qreal rowOpacity(const QUuid &id) const;

    // Moves the selection look from one entry to another; animated, the old one fades out and
    // the new one in. Nothing happens when the selected entry stays the same.
    void selectionMoved(const std::optional<QUuid> &to, bool animated);
    // The entry the selection look was last moved to.
    const std::optional<QUuid> &shownSelection() const { return m_shownSelection; }

    void playFavoritePop(const QUuid &id);
    void fadeIn(const QUuid &id);
    // Fades the row out, then runs done (also when the states go away first, it does not run).
    void fadeOut(const QUuid &id, std::function<void()> done);

    static constexpr int selectionFadeMs = 250;
    static constexpr int starPopMs = 300;
    static constexpr int rowFadeMs = 250;

Q_SIGNALS:
    // The entry's row looks different: draw it again.
    void changed(const QUuid &id);

private:
    enum class Look
    {
        selection,
        star,
        opacity
    };
    struct Running
    {
        QPointer<QVariantAnimation> animation;
        qreal value = 0;
    };
    using Key = std::pair<QUuid, int>;

    void animate(const QUuid &id, Look look, qreal from, qreal to, int durationMs,
                 std::function<void()> done = {});
    std::optional<qreal> value(const QUuid &id, Look look) const;

    QHash<Key, Running> m_running;
    std::optional<QUuid> m_shownSelection;
};
