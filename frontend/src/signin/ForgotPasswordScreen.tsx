import { ArrowLeft } from "lucide-react";
import { useEffect } from "react";
import { useNavigate } from "react-router-dom";
import { OtpRequestForm } from "./OtpRequestForm";
import { PasswordChangedDialog } from "./PasswordChangedDialog";
import { PasswordResetForm } from "./PasswordResetForm";
import { useRecoveryFlow } from "./useRecoveryFlow";

// Each step's fields in order: the element's id and the key of its errors.
const EMAIL_STEP = [["fp-email", "email"]] as const;
const RESET_STEP = [
  ["otp", "otp"],
  ["new-password", "newPassword"],
  ["confirm-password", "confirmPassword"],
] as const;

export function ForgotPasswordScreen() {
  const navigate = useNavigate();
  const flow = useRecoveryFlow();
  const requesting = flow.step === "email";
  const { loading, errors } = flow;

  // Typing goes to the step's first field on arrival, and to the field in error
  // after a refused request: its fields were disabled while it ran, which
  // drops the focus, and keystrokes would be lost on the page.
  useEffect(() => {
    if (loading) return;
    const fields = requesting ? EMAIL_STEP : RESET_STEP;
    const inError = fields.find(([, key]) => (errors[key]?.length ?? 0) > 0);
    const nowhere = document.activeElement === null || document.activeElement === document.body;
    if (inError || nowhere) document.getElementById((inError ?? fields[0])[0])?.focus();
  }, [loading, requesting, errors]);

  return (
    <main className="flex min-h-screen items-center justify-center bg-gradient-to-br from-gray-50 to-gray-200 p-4">
      <div className="w-full max-w-md rounded-xl bg-white p-8 shadow-lg">
        <button
          type="button"
          disabled={flow.loading}
          onClick={() => void navigate(-1)}
          className="mb-4 flex items-center gap-1 rounded-md bg-secondary px-3 py-1.5 text-sm text-secondary-foreground disabled:opacity-60"
        >
          <ArrowLeft className="h-4 w-4" aria-hidden /> Back
        </button>
        <h1 className="text-2xl font-bold text-gray-900">{requesting ? "Send OTP" : "Reset Password"}</h1>
        <p className="mb-4 text-sm text-gray-500">
          {requesting ? "Enter your email and we'll send you a 6-digit OTP." : "Enter the OTP and choose a new password."}
        </p>
        {flow.generalError && <p className="mb-3 text-sm text-red-600">{flow.generalError}</p>}
        {requesting ? <OtpRequestForm flow={flow} /> : <PasswordResetForm flow={flow} />}
      </div>
      <PasswordChangedDialog open={flow.done} onGoToLogin={() => void navigate("/signin")} />
    </main>
  );
}
