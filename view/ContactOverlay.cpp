/*
 * Draws contact markers and motion trails over a picture that is already in the surface. Follow
 * feeds the trail history, and Draw reads that history and the record's hand pose, scaling plane
 * points by kSceneScale onto z = 0. Follow has to run before Draw for the trails to reach the
 * current record.
 */
#include "view/ContactOverlay.h"

#include <GL/gl.h>

#include "analysis/Contact.h"
#include "analysis/Signals.h"
#include "playback/RecordIndex.h"

ContactOverlay::ContactOverlay(int trails, std::string path)
    : trails_(trails > 0 ? std::make_unique<TrailHistory>(trails) : nullptr),
      path_(std::move(path)) {}

void ContactOverlay::Follow(long long k, const SimFrame& values, const RecordIndex* index) {
    if (!trails_) return;
    // With an index the history is given any k together with the file path, so it can read records
    // after a jump. Without one, records are simply added, and a k of 0 or less is left out.
    if (index != nullptr)
        trails_->Follow(k, values, *index, path_);
    else if (k > 0)
        trails_->Add(k, HandPoseOf(values));
}

void ContactOverlay::Draw(const SimFrame& values) const {
    // Drawn over everything in plain colours: no light, no depth.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // A line strip needs two points, so a single record draws no trail.
    if (trails_ && trails_->Size() > 1) {
        glLineWidth(2.0f);
        for (int p = 0; p < TrailHistory::kPathCount; ++p) {
            if (!shown_[p]) continue;
            glColor3fv(kTrailColour[p]);
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < trails_->Size(); ++i) {
                const PlanePoint at = trails_->At(static_cast<TrailHistory::Path>(p), i);
                glVertex3d(at.x * kSceneScale, at.y * kSceneScale, 0.0);
            }
            glEnd();
        }
    }
    const HandPose pose = HandPoseOf(values);
    const double tolerance = CurrentContactTolerance().For(values.value[18]);
    glPointSize(kMarkerSize);
    glBegin(GL_POINTS);
    for (int t = 0; t < 2; ++t) {
        const TipContact contact = ContactOf(pose, t, tolerance);
        if (contact.state == ContactState::kApart) continue;
        glColor3fv(contact.state == ContactState::kTouching ? kTouchingColour : kPenetratingColour);
        glVertex3d(contact.closest.x * kSceneScale, contact.closest.y * kSceneScale, 0.0);
    }
    glEnd();
    glPopAttrib();
}
