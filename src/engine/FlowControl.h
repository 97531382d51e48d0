#pragma once
// The flow-control window: a caption-only, topmost window across the top of the screen
// that shows the element's name, the action and file being displayed, the correct
// answer and the option's score (quality-control mode and the debug key).
#include <QString>

namespace sx {

enum FlowField { FlowName, FlowAction, FlowFile, FlowCorrect };

void ShowFlowControl();
void HideFlowControl();
bool FlowControlVisible();
// Replaces one field of the caption.
void FlowControlField(FlowField field, const QString& value);
QString FlowControlCaption();
// The caption after one field was set (the rule on its own, for tests).
QString FlowCaptionWith(const QString& caption, FlowField field, const QString& value,
                        const QString& scores);

} // namespace sx
