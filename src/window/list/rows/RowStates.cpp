/*
 * Keeps the short-lived animated looks of history rows, keyed by entry id and kind of look. The
 * public triggers (selectionMoved, playFavoritePop, fadeIn, fadeOut) all pass through animate.
 * animate starts a QVariantAnimation owned by this object and stores its current value in
 * m_running. It emits changed on every step and again when the animation ends, at which point the
 * entry is removed. The readers look entries up through value; a missing entry means the row is at
 * rest, so starScale and rowOpacity fall back to 1 while selectionOpacity gives none.
 */
#include "RowStates.h"

#include <QEasingCurve>
#include <QVariantAnimation>

std::optional<qreal> RowStates::value(const QUuid &id, Look look) const
{
    // The key pairs the id with the look as an int, so one entry can run a selection fade and a
    // star pop at the same time without either replacing the other.
    const auto it = m_running.constFind({id, int(look)});
    if (it == m_running.constEnd())
        return std::nullopt;
    return it->value;
}

std::optional<qreal> RowStates::selectionOpacity(const QUuid &id) const
{
    return value(id, Look::selection);
}

qreal RowStates::starScale(const QUuid &id) const
{
    return value(id, Look::star).value_or(1.0);
}

qreal RowStates::rowOpacity(const QUuid &id) const
{
    return value(id, Look::opacity).value_or(1.0);
}

void RowStates::selectionMoved(const std::optional<QUuid> &to, bool animated)
{
    // Two empty optionals compare equal, so clearing an already cleared selection does nothing.
    if (to == m_shownSelection)
        return;
    // The shown selection is updated even when not animated, so a later animated move knows which
    // entry to fade out; unanimated moves add no entries and both rows read as at rest.
    const std::optional<QUuid> from = std::exchange(m_shownSelection, to);
    if (!animated)
        return;
    if (from)
        animate(*from, Look::selection, 1, 0, selectionFadeMs);
    if (to)
        animate(*to, Look::selection, 0, 1, selectionFadeMs);
}

void RowStates::playFavoritePop(const QUuid &id)
{
    // OutBack easing (chosen in animate) overshoots past 1.0 before settling, so the star briefly
    // grows beyond its resting size.
    animate(id, Look::star, 0.95, 1.0, starPopMs);
}

void RowStates::fadeIn(const QUuid &id)
{
    animate(id, Look::opacity, 0, 1, rowFadeMs);
}

void RowStates::fadeOut(const QUuid &id, std::function<void()> done)
{
    // done is called from the finished handler, after the entry is removed and changed is emitted.
    animate(id, Look::opacity, 1, 0, rowFadeMs, std::move(done));
}

void RowStates::animate(const QUuid &id, Look look, qreal from, qreal to, int durationMs,
                        std::function<void()> done)
{
    const Key key {id, int(look)};
    // A newer animation of the same look replaces the running one.
    if (const auto it = m_running.constFind(key); it != m_running.constEnd() && it->animation) {
        it->animation->stop();
        it->animation->deleteLater();
    }

    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(look == Look::star ? QEasingCurve::OutBack : QEasingCurve::InOutQuad);
    // The start value is stored at once, so readers see it before the first valueChanged arrives;
    // insert overwrites the replaced entry.
    m_running.insert(key, {animation, from});
    connect(animation, &QVariantAnimation::valueChanged, this, [this, key](const QVariant &value) {
        m_running[key].value = value.toReal();
        Q_EMIT changed(key.first);
    });
    connect(animation, &QVariantAnimation::finished, this,
            [this, key, animation, done = std::move(done)] {
                // The check keeps an older animation from removing an entry that now belongs to a
                // newer one of the same key.
                if (m_running.value(key).animation == animation)
                    m_running.remove(key);
                animation->deleteLater();
                Q_EMIT changed(key.first);
                // done runs last, after the entry is gone and the redraw was requested, so it may
                // remove the row.
                if (done)
                    done();
            });
    animation->start();
}
