import { ArrowLeft } from "lucide-react";
import { useNavigate } from "react-router-dom";
import { OtpRequestForm } from "./OtpRequestForm";
import { PasswordChangedDialog } from "./PasswordChangedDialog";
import { PasswordResetForm } from "./PasswordResetForm";
import { useRecoveryFlow } from "./useRecoveryFlow";

export function ForgotPasswordScreen() {
  const navigate = useNavigate();
  const flow = useRecoveryFlow();
  const requesting = flow.step === "email";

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
